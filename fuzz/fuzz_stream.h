// The fuzzer's input as one stream of bytes, read in order by the fuzz
// target (which export to call, with which arguments) and by the fuzzing
// vendor SDK (what each CMAPI_ function answers).  Past its end every read
// gives zeros, so an input that runs out ends in plain successes.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace fuzz {

class Stream {
public:
    Stream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool Empty() const { return pos_ >= size_; }

    // `n` bytes into `out`; what the input lacks is zero.
    void Bytes(void* out, size_t n) {
        size_t left = size_ - pos_;
        size_t take = n < left ? n : left;
        if (take) memcpy(out, data_ + pos_, take);
        if (take < n) memset(static_cast<uint8_t*>(out) + take, 0, n - take);
        pos_ += take;
    }
    uint8_t Byte() {
        uint8_t b = 0;
        Bytes(&b, 1);
        return b;
    }
    uint16_t U16() {
        uint8_t b[2];
        Bytes(b, 2);
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    uint32_t U32() {
        uint8_t b[4];
        Bytes(b, 4);
        return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    }
    // A value below `n` (1..256) from one byte.
    uint32_t Below(uint32_t n) { return Byte() % n; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz
