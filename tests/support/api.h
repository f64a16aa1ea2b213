// The adapter's exports, bound by name from the loaded library as a host
// binds them.
#pragma once

#include "hostkit.h"
#include "zarn_exports.h"
#include "zarnwimax.h"

#define ZARN_TEST_API_FUNCTIONS(X) ZARN_TYPED_EXPORTS(X)

struct AdapterApi {
#define ZARN_TEST_DECLARE(name) decltype(&::name) name = nullptr;
    ZARN_TEST_API_FUNCTIONS(ZARN_TEST_DECLARE)
#undef ZARN_TEST_DECLARE
    ZarnSetMRUScanParamFn ZarnWiMaxSetMRUScanParam = nullptr;

    void Bind(const hostkit::Library& library) {
#define ZARN_TEST_BIND(name) name = library.Bind<decltype(&::name)>(#name);
        ZARN_TEST_API_FUNCTIONS(ZARN_TEST_BIND)
#undef ZARN_TEST_BIND
        ZarnWiMaxSetMRUScanParam = library.Bind<ZarnSetMRUScanParamFn>(ZARNWIMAX_MRU_SCAN_PARAM_EXPORT);
    }
};
