/*
 * Checks the --scenario option and passes its value to the simulated modem through an environment
 * variable, which has to be set before the modem reads it.
 */
#include "scenario_choice.h"

#include <cstdlib>
#include <string>

#include "hostkit.h"

namespace zarncm {

namespace {

// The simulated modem's demonstration scenarios (docs/zarncm.md).
const char* const kDemonstrations[] = {"drive-by", "unplug", "flaky-modem"};
const char kScenarioVariable[] = "ZARN_SIM_SCENARIO";

void SetVariable(const std::string& value) {
#if defined(_WIN32)
    // The simulated modem reads it with the same C runtime's _wgetenv.
    std::u16string name = hostkit::Utf16(kScenarioVariable), wide = hostkit::Utf16(value);
    _wputenv_s(reinterpret_cast<const wchar_t*>(name.c_str()), reinterpret_cast<const wchar_t*>(wide.c_str()));
#else
    // The 1 replaces a value the variable already has, so the option wins over the inherited
    // environment.
    setenv(kScenarioVariable, value.c_str(), 1);
#endif
}

}  // namespace

void ChooseScenario(const Context& context, const CommandArgs& args) {
    auto chosen = args.options.find("--scenario");
    // Without the option an inherited value stays in force.
    if (chosen == args.options.end()) return;
    const std::string& name = chosen->second;
    if (context.shell) {
        throw Failure(kExitUsage, "--scenario is not for the shell: the simulated modem has read its scenario already");
    }
    bool known = false;
    for (const char* demonstration : kDemonstrations) known = known || name == demonstration;
    // A demonstration name is accepted without looking for a file; other names must exist as one.
    if (!known && !hostkit::FileExists(name)) {
        throw Failure(kExitUsage, "--scenario wants drive-by, unplug, flaky-modem or a scenario file, not \"" + name + "\"");
    }
    SetVariable(name);
}

}  // namespace zarncm
