// What the event tests share: a recorder behind plain host callbacks (the
// callbacks carry no context, so the recorder is process-wide), and the
// translation tables a host expects of status-change and device-change
// events.
#pragma once

#include <stdint.h>

#include <functional>
#include <thread>
#include <vector>

#include "adapter_test.h"
#include "sim_control.h"
#include "zarnwimax.h"

// Which host callback ran.  Each kind has two callbacks, A and B, so that a
// test can tell a replaced subscription from the one that replaced it.
enum class Callback {
    StatusA, StatusB, InsertRemoveA, InsertRemoveB, ConnectA, ConnectB, DisconnectA, DisconnectB, Power,
};

struct Received {
    Callback callback = Callback::Power;
    bool hasRecord = false;
    ZarnDeviceID record{};          // a copy of what the callback was handed
    const ZarnDeviceID* address = nullptr;
    uint32_t value = 0;             // status, flag, result or power value
    uint32_t reserved = 0;          // the status callback's third argument
    uint32_t detail = 0;            // the status callback's detail
    std::thread::id thread;
    int64_t probe = 0;              // the probe's value while the callback ran
};

namespace recorder {

void Reset();
std::vector<Received> Take();
size_t Count();
// A function read by every callback as it runs (white-box tests).
void SetProbe(int64_t (*probe)());

void Record(Callback callback, const ZarnDeviceID* device, uint32_t value, uint32_t reserved, uint32_t detail);

template <Callback C>
void ZARNWIMAX_CALL OnStatus(ZarnDeviceID* device, uint32_t status, uint32_t reserved, uint32_t detail) {
    Record(C, device, status, reserved, detail);
}
template <Callback C>
void ZARNWIMAX_CALL OnValue(ZarnDeviceID* device, uint32_t value) {
    Record(C, device, value, 0, 0);
}

}  // namespace recorder

// The host's status for a vendor State, and its detail for a vendor Detail.
struct Translation {
    uint32_t vendor;
    uint32_t host;
};
// State 0..5 and values past them (10 for every unlisted State).
extern const std::vector<Translation> kStatusTable;
// Detail ranges 0-2, 3-4, 5-7, 8-10 and values past them (0).
extern const std::vector<Translation> kDetailTable;
// The device-change value and the flag the host receives.
extern const std::vector<Translation> kInsertRemoveTable;

uint32_t ExpectedStatus(uint32_t state);
uint32_t ExpectedDetail(uint32_t detail);
uint32_t ExpectedInsertRemoveFlag(uint32_t value);

// Makes the modem report `state` as its device state (CMAPI_GetDeviceStatusEx).
void PresetDeviceState(SimControl& sim, uint32_t state);

// How the network relays' reading of the device state goes.
struct StateRead {
    uint32_t deviceState;
    int32_t vendorResult;  // 0, or the failure CMAPI_GetDeviceStatusEx answers
    bool missing;          // CMAPI_GetDeviceStatusEx cannot be looked up
};
void ArrangeStateRead(SimControl& sim, const StateRead& read);
// Undoes the failure or the missing function of ArrangeStateRead.
void RestoreStateRead(SimControl& sim);

// One event kind with a vendor registration, as a host subscribes to it.
enum class Use { A, B, Null };
struct Kind {
    const char* name;
    uint32_t simKind;
    const char* registration;
    Callback a;
    Callback b;
    // Subscribes the kind's A or B callback, or a null one.
    std::function<ZarnResult(ZarnDeviceID*, Use)> subscribe;
    std::function<ZarnResult(ZarnDeviceID*)> unsubscribe;
};
// The four kinds, bound to the exports of `api`.
std::vector<Kind> EventKinds(const AdapterApi& api);

// Waits until `done` holds, asking again and again, for at most 30 seconds:
// a limit for what must happen, never a measure of how long it takes.
::testing::AssertionResult Eventually(const std::function<bool()>& done, const std::string& what);

// An initialised adapter with the API open, the recorder empty and the log
// read.
class EventTestBase : public AdapterTest {
protected:
    explicit EventTestBase(uint32_t hostContext) : hostContext_(hostContext) {}
    void SetUp() override;
    // Fires one event and waits until the modem has handed it over.
    void Deliver(uint32_t kind, uint32_t deviceIndex, uint32_t a = 0, uint32_t b = 0);

    const uint32_t hostContext_;
};
