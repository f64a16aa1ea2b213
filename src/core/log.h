// The adapter's diagnostic log on the debugger output.
#pragma once

#include <stdint.h>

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

// A wide format: %s takes a wide string, %S a narrow one.
void WriteLogW(uint32_t level, const ZarnWChar* format, ...);
// A narrow format: %s takes a narrow string, %S a wide one.
void WriteLogA(uint32_t level, const char* format, ...);

// Writes the enter line when created and the leave line when destroyed.
class CLogFunction {
public:
    explicit CLogFunction(const ZarnWChar* tag);
    virtual ~CLogFunction();
    CLogFunction(const CLogFunction&) = delete;
    CLogFunction& operator=(const CLogFunction&) = delete;

private:
    ZarnWChar tag_[128];
};

}  // namespace zarn
