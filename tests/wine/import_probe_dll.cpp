// Exports a fixed 7 under an unmangled name that importers can link to.
extern "C" __declspec(dllexport) int ImportProbeValue() { return 7; }
