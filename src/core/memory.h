// Heap buffers of the adapter, with a failure switch for tests.
#pragma once

#include <stddef.h>

#include <memory>

namespace zarn {

// malloc, unless a test asked the next allocations to fail.
void* AllocateBuffer(size_t size);
void FreeBuffer(void* buffer);

// Makes the allocation after `skip` further successful ones fail (-1: none).
// Used by tests that link the adapter's code directly.
void FailAllocationAfter(int skip);

// The owner of a buffer from AllocateBuffer: freed once, on every way out.
struct BufferDeleter {
    void operator()(void* buffer) const { FreeBuffer(buffer); }
};
template <typename T>
using Buffer = std::unique_ptr<T, BufferDeleter>;

// `size` bytes (at least a T) from AllocateBuffer, owned; null when the
// allocation fails.
template <typename T>
Buffer<T> AllocateOwned(size_t size = sizeof(T)) {
    return Buffer<T>(static_cast<T*>(AllocateBuffer(size)));
}

}  // namespace zarn
