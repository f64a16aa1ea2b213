// The base stations in range: the adapter's network list, sorted for people,
// as a table and as JSON.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "commands.h"
#include "format.h"

namespace zarncm {

struct Network {
    std::string name;
    ZarnNetworkListEntry entry{};
    bool connected = false;
    // Stations of operators that MTKSdkConfig.ini does not name carry
    // their BSID as the name.
    bool Named() const { return name != BsidText(entry.BSID); }
};

struct Scan {
    ZarnResult result = ZARNWIMAX_OK;
    std::vector<Network> networks;  // named operators first, each one's strongest station first
    bool connected = false;
    ZarnConnectedNspInfo nsp{};  // the connected station, if `connected`
};

// The connected operator and station (ZarnWiMaxGetConnectedNSP); false when
// not connected or not known.
bool QueryConnected(Context& context, ZarnConnectedNspInfo& info);

// Switches the radio on and reads the network list.
Scan ScanNetworks(Context& context);
// ScanNetworks, failing when no base station is in range.
Scan ScanInRange(Context& context);

// Operators are told apart by the first three BSID bytes.
size_t OperatorCount(const std::vector<Network>& networks);

// Table cells of fixed width, so that a table keeps its layout from one scan
// to the next while the signals move: -123 .. -40 dBm, -10 .. 53 dB.
std::string SignalCell(uint8_t rssiCode);  // " -58 dBm [#####]"
std::string CinrCell(uint8_t cinrCode);    // " 24 dB"

// The scan as a table with a heading and notes.
std::vector<std::string> NetworkLines(const Scan& scan);
// "networks" and "operators" members of an open object.
void NetworksJson(Json& json, const Scan& scan);
// The connected station as an object.
void ConnectedJson(Json& json, const ZarnConnectedNspInfo& nsp);

}  // namespace zarncm
