// Definitions of exported functions.  The export table itself comes from
// the export lists (one per subsystem): a .def file on Windows, a version
// script on Linux.
#pragma once

#include "zarnwimax.h"

#define ZARN_EXPORT extern "C"
