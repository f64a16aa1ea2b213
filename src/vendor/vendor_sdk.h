// The chip vendor's SDK as the adapter calls it: the instance interface
// created by ZarnCreateInterface and the shapes of the CMAPI_ functions.
#pragma once

#include "vendor_records.h"

#if defined(_WIN32)
#define VENDOR_CALL __cdecl
#else
#define VENDOR_CALL
#endif

// The vendor instance: a table of virtual member functions in slot order,
// called with the compiler's default member convention (thiscall on 32-bit
// x86).  There is no virtual destructor: Release ends the instance.
class IZarnCommonForMTK {
public:
    virtual void Reserved0() = 0;  // slot 0, never called
    virtual void Release() = 0;    // slot 1
    virtual void Reserved2() = 0;  // slot 2, never called
    virtual int Init() = 0;        // slot 3, non-zero on success
    virtual void Uninit() = 0;     // slot 4
};

typedef IZarnCommonForMTK* (VENDOR_CALL* ZarnCreateInterfaceFn)(const char* name);

// Name of the instance the adapter asks ZarnCreateInterface for.
#define VENDOR_INTERFACE_NAME "IZarnCommonForMTK"

// Relay routines the vendor SDK calls on events; registered with
// CMAPI_Register*(relay, 0).
typedef void (VENDOR_CALL* VendorStatusRelay)(uint32_t deviceIndex, const VendorStatusEvent* event);
typedef void (VENDOR_CALL* VendorDeviceRelay)(uint32_t deviceIndex, const uint32_t* value);
typedef void (VENDOR_CALL* VendorNetworkRelay)(uint32_t deviceIndex);
