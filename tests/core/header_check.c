/* The public header compiles as C11, layout checks included; its types and
 * declarations are usable from C. */
#include "zarnwimax.h"

typedef ZarnResult (ZARNWIMAX_CALL *OpenFn)(ZarnDeviceID*);

int zarn_header_compiles_as_c(void) {
    OpenFn open = 0;
    ZarnDeviceID device = {0};
    device.StructureSize = (uint32_t)sizeof device;
    return open == 0 && device.StructureSize == 28 && sizeof(ZarnWChar) == 2 ? 1 : 0;
}
