// The adapter's pure code helpers, value by value: signal-level report
// codes, the transmit-power and capability codes, and the two device-status
// tables (the status export's and the status events').
#include <gtest/gtest.h>

#include "device_status.h"
#include "info_codes.h"
#include "relays.h"
#include "signal_codes.h"

namespace {

struct Code {
    int32_t value;
    uint32_t code;
};

// Levels are in 1/128 units, truncated toward zero before the clamp.
TEST(CodesTest, RssiCodeClampsWholeDecibelMilliwatts) {
    const Code cases[] = {
        {INT32_MIN, 0},           {-124 * 128, 0},          {-123 * 128 - 127, 0},  // -123.99 truncates to -123
        {-123 * 128, 0},          {-122 * 128, 1},          {-100 * 128, 23},
        {-1, 83},                 {-41 * 128, 82},          {-40 * 128, 83},
        {-40 * 128 + 127, 83},    {0, 83},                  {INT32_MAX, 83},
    };
    for (const Code& c : cases) EXPECT_EQ(zarn::RssiCode(c.value), c.code) << "raw " << c.value;
}

TEST(CodesTest, CinrCodeClampsWholeDecibels) {
    const Code cases[] = {
        {INT32_MIN, 0}, {-11 * 128, 0},  {-10 * 128 - 127, 0}, {-10 * 128, 0}, {-9 * 128, 1}, {-1, 10},
        {0, 10},        {20 * 128, 30},  {52 * 128 + 127, 62}, {53 * 128, 63}, {54 * 128, 63}, {INT32_MAX, 63},
    };
    for (const Code& c : cases) EXPECT_EQ(zarn::CinrCode(c.value), c.code) << "raw " << c.value;
}

TEST(CodesTest, TxPowerCodeCountsHalfDecibelsAboveMinus84) {
    const Code cases[] = {
        {INT32_MIN, 0}, {-85, 0}, {-84, 0}, {-83, 2}, {0, 168}, {42, 252}, {43, 254}, {44, 254}, {INT32_MAX, 254},
    };
    for (const Code& c : cases) EXPECT_EQ(zarn::TxPowerCode(c.value), c.code) << "dBm " << c.value;
}

TEST(CodesTest, CapabilityCodeNumbersTheFlagCombinations) {
    // Flags 1, 2, 4, 8 alone; then pairs, triples and all four in order.
    const Code cases[] = {
        {0x0, 0},  {0x1, 1},  {0x2, 2},  {0x4, 3},  {0x8, 4},  {0x3, 5},   {0x5, 6},   {0x9, 7},     {0x6, 8},
        {0xA, 9},  {0xC, 10}, {0x7, 11}, {0xB, 12}, {0xD, 13}, {0xE, 14},  {0xF, 15},  {0x10, 0},    {0xFFFF, 0},
    };
    for (const Code& c : cases) EXPECT_EQ(zarn::CapabilityCode(static_cast<uint16_t>(c.value)), c.code) << "flags " << c.value;
}

TEST(CodesTest, DeviceStatusOfTheStatusExport) {
    const Code cases[] = {
        {-1, 10}, {0, 0}, {1, 2}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 0}, {-2, 0}, {INT32_MAX, 0},
    };
    for (const Code& c : cases) {
        EXPECT_EQ(zarn::HostDeviceStatus(static_cast<uint32_t>(c.value)), c.code) << "state " << c.value;
    }
}

TEST(CodesTest, StatusEventsMapStateAndDetail) {
    // Unlike the status export: a radio that is off reports 1, and an
    // unknown state (-1 included) reports 10.
    const Code states[] = {{0, 0}, {1, 1}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 10}, {-1, 10}};
    const Code details[] = {{0, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 5}, {7, 5}, {8, 7}, {10, 7}, {11, 0}, {-1, 0}};
    for (const Code& state : states) {
        for (const Code& detail : details) {
            VendorStatusEvent event{static_cast<uint32_t>(state.value), static_cast<uint32_t>(detail.value), 0};
            zarn::HostStatusEvent host = zarn::MapStatusEvent(event);
            EXPECT_EQ(host.status, state.code) << "state " << state.value;
            EXPECT_EQ(host.detail, detail.code) << "detail " << detail.value;
        }
    }
}

}  // namespace
