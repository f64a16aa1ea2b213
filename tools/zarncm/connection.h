// Connecting to an operator and disconnecting, each followed until the device
// reports the change and its events have arrived.
#pragma once

#include <stdint.h>

#include <string>

#include "commands.h"
#include "format.h"

namespace zarncm {

struct ConnectOutcome {
    std::string name;  // the operator asked for
    bool connected = false;
    double seconds = 0;  // from the request to the connection, or to giving up
    uint32_t status = 0;  // the device status last read
    bool haveNsp = false;
    ZarnConnectedNspInfo nsp{};  // the station joined, if `haveNsp`
};

struct DisconnectOutcome {
    bool wasConnected = false;
    bool down = false;
    double seconds = 0;
    uint32_t status = 0;
};

// Asks the adapter to connect to operator `name` and waits up to `timeout`
// seconds for the device to report the connection.  Throws a Failure when the
// adapter refuses the request.
ConnectOutcome ConnectTo(Context& context, const std::string& name, double timeout);
// Ends the connection, if any, and waits up to `timeout` seconds for it to go down.
DisconnectOutcome DisconnectNow(Context& context, double timeout);

// "connected to X in 0.4 s through base station ..." or why not.
std::string OutcomeText(const ConnectOutcome& outcome);
// "disconnected in 0.2 s (device ready)" or why not.
std::string OutcomeText(const DisconnectOutcome& outcome);
void OutcomeJson(Json& json, const ConnectOutcome& outcome);
void OutcomeJson(Json& json, const DisconnectOutcome& outcome);

}  // namespace zarncm
