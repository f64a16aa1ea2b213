/*
 * Runs a session's steps one after another and turns a body's return value or thrown Failure into
 * a numbered line for people or a record in an open JSON array. Run and Skip both end in Record,
 * which does the numbering, while Run raises the counters. The event mark moves on with every Run,
 * so an event is shown with one step.
 */
#include "steps.h"

#include "console.h"

namespace zarncm {

Steps::Steps(Context& context) : context_(context), eventMark_(EventHub::Get().Count()) {
    json_.Begin().Key("steps").BeginArray();
}

bool Steps::Run(const std::string& title, const std::function<std::string(std::vector<std::string>&)>& body) {
    std::vector<std::string> details;
    std::string outcome;
    bool ok = false;
    std::string state = "ok";
    try {
        outcome = body(details);
        ok = true;
    } catch (const Failure& failure) {
        // A Failure with kExitAdapter counts as missing, not as failed; Complete needs both
        // counters at zero.
        bool absent = failure.exitCode == kExitAdapter;
        (absent ? missing_ : failed_) += 1;
        state = absent ? "not available" : "failed";
        outcome = state + ": " + failure.what();
    }
    // The events that arrived while the step ran belong to it.
    std::vector<EventRecord> events = EventHub::Get().Since(eventMark_, &eventMark_);
    for (const EventRecord& event : events) details.push_back("event: " + EventText(event));
    Record(title, state, outcome, details);
    return ok;
}

void Steps::Skip(const std::string& title, const std::string& why) { Record(title, "skipped", "skipped: " + why, {}); }

Json& Steps::EndSteps() { return json_.EndArray(); }

void Steps::Record(const std::string& title, const std::string& state, const std::string& outcome,
                   const std::vector<std::string>& details) {
    ++number_;
    if (context_.json) {
        json_.Begin().Field("number", number_).Field("step", title).Field("state", state).Field("outcome", outcome);
        json_.End();
        return;
    }
    // Step 3 titled "Open" makes a head of 9 characters, then 25 dots and a space, so outcomes
    // line up.
    std::string head = (number_ < 10 ? " " : "") + std::to_string(number_) + ". " + title + " ";
    if (head.size() < 34) head += std::string(34 - head.size(), '.') + " ";
    Line(head + outcome);
    for (const std::string& line : details) Line("      " + line);
}

}  // namespace zarncm
