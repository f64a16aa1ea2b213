// A library the probe SDK depends on: which copy of it the loader picks shows
// where the vendor SDK's own dependencies are looked for.
#if defined(_WIN32)
#define PROBE_API extern "C" __declspec(dllexport)
#else
#define PROBE_API extern "C" __attribute__((visibility("default")))
#endif

PROBE_API int ZarnProbeDependency() { return 1; }
