// The events the adapter relays: subscribing and showing them.
#pragma once

#include <string>

#include "adapter.h"
#include "format.h"

namespace zarncm {

// The subscription exports the adapter lacks, as one text ("" if none).
std::string MissingSubscriptions(const Adapter& adapter);

// One event as an object.
void EventJson(Json& json, const EventRecord& event);

}  // namespace zarncm
