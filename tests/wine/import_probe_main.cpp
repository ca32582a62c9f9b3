// Exits with 0 only when the DLL import resolves and returns 7.
extern "C" __declspec(dllimport) int ImportProbeValue();
int main() { return ImportProbeValue() == 7 ? 0 : 1; }
