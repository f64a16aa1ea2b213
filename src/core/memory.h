// Heap buffers of the adapter, with a failure switch for tests.
#pragma once

#include <stddef.h>

namespace zarn {

// malloc, unless a test asked the next allocations to fail.
void* AllocateBuffer(size_t size);
void FreeBuffer(void* buffer);

// Makes the allocation after `skip` further successful ones fail (-1: none).
// Used by tests that link the adapter's code directly.
void FailAllocationAfter(int skip);

}  // namespace zarn
