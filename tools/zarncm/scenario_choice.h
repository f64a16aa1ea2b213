// --scenario of `session` and `monitor`: which scenario the simulated modem
// plays, chosen before the adapter starts the modem.
#pragma once

#include "arguments.h"

namespace zarncm {

// With --scenario NAME, makes the simulated modem play NAME (a
// demonstration scenario, or a scenario file) by setting ZARN_SIM_SCENARIO
// for this process.  Throws a usage Failure for a name that is neither, and
// inside the shell, where the modem has read its scenario already.
void ChooseScenario(const Context& context, const CommandArgs& args);

}  // namespace zarncm
