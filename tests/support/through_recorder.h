// The recording SDK between the adapter and the simulated modem.  The host-
// driven suites run a second time with ZARN_TEST_THROUGH_RECORDER=1 (their
// "_recorded" CTest entries): wherever the fixture stages the simulator it
// then stages the recorder as the vendor SDK and the simulator as its
// target, and binds the simulator's control interface from the target file,
// which is the library the recorder loads.  Every result, record, log line
// and callback must come out the same.
#pragma once

#include <string>

#include "sim_control.h"

class TempDir;

bool ThroughRecorder();
// The simulator's file name as the recorder's target: MTKWimaxSDK.real.dll / .so.
std::string RecorderTargetFile();
// Copies the recorder (bin/recorder/) into `dir` as the vendor SDK, the
// vendor SDK of `targetFrom` (a directory; none if empty) as its target, and
// writes its MTKWimaxRecorder.ini: the trace in `dir` as trace.jsonl, unless
// `extraIni` (lines added to the section) names another Trace=.
void StageRecorder(const TempDir& dir, const std::string& targetFrom, const std::string& extraIni = "");

// Makes `sim.SimSetMissing` take the function away from (or give it back to)
// the recorder at `recorderPath` as well, whenever that is loaded: an SDK
// that lacks a function is one the recorder lacks it for too.  (The recorder
// hides what its target lacks when it is loaded; the simulator is made to
// lack a function at any time, which no real SDK does.)
void MirrorMissingFunctions(SimControl& sim, const std::string& recorderPath);
