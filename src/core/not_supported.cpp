// The one routine behind every export this adapter does not implement.  The
// exports are cdecl (the caller removes the arguments), so one routine serves
// every signature.  It logs nothing and reads nothing.
#include "exports.h"

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxNotSupported(void) { return ZARNWIMAX_ERR_NOT_SUPPORTED; }

#if !defined(_WIN32)
// On Windows the .def file binds the 35 names to the routine; on Linux they
// are aliases of it.
#define ZARN_NOT_SUPPORTED_ALIAS(name) \
    ZARN_EXPORT ZarnResult name(void) __attribute__((alias("ZarnWiMaxNotSupported")));
ZARNWIMAX_NOT_SUPPORTED_EXPORTS(ZARN_NOT_SUPPORTED_ALIAS)
#endif
