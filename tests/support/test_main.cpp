// Test programs start the debugger-output reader before any adapter is
// loaded, so that every line the adapter writes reaches the tests.  On
// Windows a crash ends the program with the exception's code: under Wine the
// debugger it would otherwise start can leave the program's exit code at 0.
#include <gtest/gtest.h>

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "log_capture.h"

#if defined(_WIN32)
namespace {

LONG WINAPI Crashed(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    std::fprintf(stderr, "the test program crashed: exception 0x%08lx at %p\n",
                 static_cast<unsigned long>(record->ExceptionCode), record->ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), record->ExceptionCode ? record->ExceptionCode : 1);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
    SetUnhandledExceptionFilter(&Crashed);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    if (!DebugOutput().Start()) {
        std::fprintf(stderr, "cannot read the debugger output\n");
        return 2;
    }
    int result = RUN_ALL_TESTS();
    DebugOutput().Stop();
    return result;
}
