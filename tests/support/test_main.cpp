// Test programs start the debugger-output reader before any adapter is
// loaded, so that every line the adapter writes reaches the tests.
#include <gtest/gtest.h>

#include <cstdio>

#include "log_capture.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!DebugOutput().Start()) {
        std::fprintf(stderr, "cannot read the debugger output\n");
        return 2;
    }
    int result = RUN_ALL_TESTS();
    DebugOutput().Stop();
    return result;
}
