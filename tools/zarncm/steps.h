// The numbered steps of a session, as lines for people or records for JSON.
#pragma once

#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

#include "commands.h"
#include "format.h"

namespace zarncm {

class Steps {
public:
    // Starts the JSON record: an object whose "steps" array is open.
    explicit Steps(Context& context);

    // Runs one step: `body` returns its outcome line and may add detail
    // lines; a Failure it throws is the step's failure.  Returns whether
    // the step succeeded.
    bool Run(const std::string& title, const std::function<std::string(std::vector<std::string>&)>& body);
    void Skip(const std::string& title, const std::string& why);
    // A step that succeeded in part because some export is missing.
    void NoteMissing() { ++missing_; }
    int Failed() const { return failed_; }
    int Missing() const { return missing_; }
    bool Complete() const { return failed_ == 0 && missing_ == 0; }
    // Closes the "steps" array; the record's object stays open for the rest.
    Json& EndSteps();

private:
    void Record(const std::string& title, const std::string& state, const std::string& outcome,
                const std::vector<std::string>& details);

    Context& context_;
    size_t eventMark_;  // the first event not yet shown with a step
    Json json_;
    int number_ = 0;
    int failed_ = 0;
    int missing_ = 0;
};

}  // namespace zarncm
