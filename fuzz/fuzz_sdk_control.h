// The control interface of the fuzzing vendor SDK (fuzz/MTKWimaxSDK.so),
// bound by name by the fuzz target from the same file the adapter loads.
#pragma once

#include <stdint.h>

#include "fuzz_stream.h"

extern "C" {

// Hands the SDK the stream its functions answer from, and forgets the relay
// registrations, the last network list and the event budget of the input
// before (its instances it keeps counting).  Null: quiet, every function
// answers 0 and fills its records with zeros, no event is fired.
typedef void (*FuzzSdkSetInputFn)(fuzz::Stream* stream);

// How many relay calls are in progress (fired by the SDK, not yet returned),
// and the vendor device index and serial number (1 for the input's first
// event) of the innermost one.
typedef int (*FuzzSdkEventsInFlightFn)(uint32_t* deviceIndex, uint32_t* serial);

// Events fired since the input began.
typedef uint32_t (*FuzzSdkEventsFiredFn)(void);

// Instances created by ZarnCreateInterface and not yet released.
typedef int (*FuzzSdkLiveInstancesFn)(void);

}  // extern "C"

#define FUZZ_SDK_SET_INPUT "FuzzSdkSetInput"
#define FUZZ_SDK_EVENTS_IN_FLIGHT "FuzzSdkEventsInFlight"
#define FUZZ_SDK_EVENTS_FIRED "FuzzSdkEventsFired"
#define FUZZ_SDK_LIVE_INSTANCES "FuzzSdkLiveInstances"
