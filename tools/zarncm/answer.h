// The parts of a report, each asked of one export of the adapter.
#pragma once

#include <string>
#include <vector>

#include "adapter.h"
#include "format.h"

namespace zarncm {

// A value read from the adapter, or the reason it could not be read.
template <typename T>
struct Answer {
    bool ok = false;
    T value{};
    std::string problem;  // why there is no value
};

// Asks `exportName` for one part of a report through `call`, which fills in
// the value and returns the adapter's result: a missing export or a failed
// call becomes the answer's problem.
template <typename T, typename Call>
Answer<T> Ask(const Adapter& adapter, const char* exportName, Call call) {
    Answer<T> answer;
    if (!adapter.Has(exportName)) {
        answer.problem = std::string("the adapter does not export ") + exportName;
        return answer;
    }
    ZarnResult result = call(answer.value);
    if (result != ZARNWIMAX_OK) {
        answer.problem = CallFailed(exportName, result);
        return answer;
    }
    answer.ok = true;
    return answer;
}

// "Label        not available: why", for an answer without a value.
template <typename T>
void ProblemLine(std::vector<std::string>& lines, const std::string& label, const Answer<T>& answer) {
    if (!answer.ok) lines.push_back(Labeled(label, "not available: " + answer.problem));
}

// {"part": ..., "problem": ...} in a report's "problems", for an answer
// without a value.
template <typename T>
void ProblemJson(Json& json, const char* part, const Answer<T>& answer) {
    if (answer.ok) return;
    json.Begin().Field("part", part).Field("problem", answer.problem).End();
}

}  // namespace zarncm
