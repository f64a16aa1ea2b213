// Host records as a test hands them over: every byte one marker value, so
// that what the adapter wrote and what it left alone can be told apart.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <vector>

constexpr uint8_t kMarker = 0xAB;

// A record filled with one byte value.
template <typename Record>
Record Filled(uint8_t value = kMarker) {
    Record record;
    memset(&record, value, sizeof record);
    return record;
}

template <typename Record>
std::vector<uint8_t> BytesOf(const Record& record) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}

// Whether bytes [from, to) of `record` still hold `value`.
template <typename Record>
::testing::AssertionResult Untouched(const Record& record, size_t from, size_t to = sizeof(Record),
                                     uint8_t value = kMarker) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (size_t i = from; i < to; ++i) {
        if (bytes[i] != value) return ::testing::AssertionFailure() << "byte " << i << " was written";
    }
    return ::testing::AssertionSuccess();
}
