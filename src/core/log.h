// The adapter's diagnostic log on the debugger output.
#pragma once

#include <stdint.h>

#include "state.h"
#include "zarnwimax.h"

namespace zarn {

enum LogLevel : uint32_t {
    LOG_LEVEL_DETAIL = ZARNWIMAX_LOG_LEVEL_DETAIL,
    LOG_LEVEL_ERROR = ZARNWIMAX_LOG_LEVEL_ERROR,
    LOG_LEVEL_TRACE = ZARNWIMAX_LOG_LEVEL_TRACE,
};

constexpr intptr_t LOG_SINK_DEBUGGER = ZARNWIMAX_LOG_SINK_DEBUGGER;

// Room of a line in the writers' buffers, and the narrow writer's cap.
constexpr size_t kLogLineRoom = 8000;
constexpr size_t kNarrowLineMax = 4000;

// Whether lines of `level` are written now.  Tested first, at the call
// site: a line that is filtered out costs this test and nothing else.  Work
// done only for a line (a text formatted for it) goes under the same test.
inline bool LogLevelOn(uint32_t level) { return (State().logMask.load(std::memory_order_relaxed) & level) != 0; }

// The writers proper: format the line and deliver it.  Called through
// WriteLogW and WriteLogA, once the level has been found on.
void WriteLineW(uint32_t level, const ZarnWChar* format, ...);
void WriteLineA(uint32_t level, const char* format, ...);

// A wide format: %s takes a wide string, %S a narrow one.
template <typename... Args>
inline void WriteLogW(uint32_t level, const ZarnWChar* format, Args... args) {
    if (LogLevelOn(level)) WriteLineW(level, format, args...);
}
// A narrow format: %s takes a narrow string, %S a wide one.
template <typename... Args>
inline void WriteLogA(uint32_t level, const char* format, Args... args) {
    if (LogLevelOn(level)) WriteLineA(level, format, args...);
}

// Writes the enter line when created and the leave line when destroyed.
// Keeps the tag it is given, a literal that outlives the export's call.
class CLogFunction {
public:
    explicit CLogFunction(const ZarnWChar* tag) : tag_(tag) {
        WriteLogW(LOG_LEVEL_TRACE, u"Enter function [%s].\r\n", tag_);
    }
    virtual ~CLogFunction() { WriteLogW(LOG_LEVEL_TRACE, u"Leave function [%s].\r\n", tag_); }
    CLogFunction(const CLogFunction&) = delete;
    CLogFunction& operator=(const CLogFunction&) = delete;

private:
    const ZarnWChar* tag_;
};

}  // namespace zarn
