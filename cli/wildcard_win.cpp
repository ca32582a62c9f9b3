// The mingw-w64 start-up code expands wildcard arguments (*.ebk2) only when this is set,
// as cmd.exe, which passes them on unexpanded, leaves to each program.
extern "C" {
int _dowildcard = -1;
}
