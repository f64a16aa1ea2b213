#include "log.h"

#include <stdarg.h>

#include "exports.h"
#include "format.h"
#include "platform.h"
#include "state.h"
#include "text.h"

namespace zarn {
namespace {

template <typename Ch>
size_t WritePrefix(Ch* buffer, size_t room, const Ch* format, uint32_t level) {
    // The last error is read before anything else can change it.
    uint32_t lastError = platform::LastError();
    platform::LocalTime now = platform::GetLocalTime();
    return Format(buffer, room, format, static_cast<int>(level), static_cast<int>(lastError),
                  static_cast<int>(platform::CurrentThreadId()), now.day, now.hour, now.minute, now.second,
                  now.milliseconds);
}

}  // namespace

// The line buffers are not cleared: the prefix and the message are written
// with their terminator, and nothing after it is read or delivered.
void WriteLineW(uint32_t level, const ZarnWChar* format, ...) {
    ZarnWChar line[kLogLineRoom];
    size_t prefix = WritePrefix(line, kLogLineRoom, u"[ZarnWiMaxForMTK]<%d:%d>[%06d][%02d %02d:%02d:%02d %03d] ", level);
    va_list args;
    va_start(args, format);
    FormatV(line + prefix, kLogLineRoom - prefix, format, args);
    va_end(args);
    if (State().logSink.load(std::memory_order_relaxed) == LOG_SINK_DEBUGGER) platform::DebugOutputW(line);
}

void WriteLineA(uint32_t level, const char* format, ...) {
    char line[kLogLineRoom];
    size_t prefix = WritePrefix(line, kLogLineRoom, "ZarnWiMaxForMTK<%d:%d>[%06d][%02d %02d:%02d:%02d %03d] ", level);
    va_list args;
    va_start(args, format);
    // A narrow line holds at most kNarrowLineMax characters, prefix included.
    if (prefix < kNarrowLineMax) FormatV(line + prefix, kNarrowLineMax - prefix + 1, format, args);
    va_end(args);
    // Sinks other than the debugger output (0 and any value a host may give)
    // deliver nowhere.
    if (State().logSink.load(std::memory_order_relaxed) == LOG_SINK_DEBUGGER) platform::DebugOutputA(line);
}

}  // namespace zarn

ZARN_EXPORT int ZARNWIMAX_CALL ZarnSetLog(uint32_t mask, intptr_t sink) {
    zarn::State().logMask.store(mask, std::memory_order_relaxed);
    zarn::State().logSink.store(sink, std::memory_order_relaxed);
    return ZARNWIMAX_OK;
}
