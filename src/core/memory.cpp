/*
 * Wraps malloc and free, with a process-wide countdown that can make one allocation fail.
 */
#include "memory.h"

#include <stdlib.h>

#include <atomic>

namespace zarn {
namespace {
std::atomic<int> g_allocationsBeforeFailure{-1};
}

void FailAllocationAfter(int skip) { g_allocationsBeforeFailure.store(skip); }

void* AllocateBuffer(size_t size) {
    int left = g_allocationsBeforeFailure.load();
    // After a skip of 2, two calls succeed, the third returns null and the counter rests at -1.
    if (left >= 0) {
        g_allocationsBeforeFailure.store(left - 1);
        if (left == 0) return nullptr;
    }
    return malloc(size);
}

void FreeBuffer(void* buffer) { free(buffer); }

}  // namespace zarn
