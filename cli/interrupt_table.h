// The table of temporary files behind interrupt_cleanup.h, shared by its POSIX and Windows sides.
// Everything here may be called from a signal handler: lock-free atomics and plain memory only.
#ifndef PAGEWISP_CLI_INTERRUPT_TABLE_H
#define PAGEWISP_CLI_INTERRUPT_TABLE_H

namespace interrupt_detail {

// A thread between creating a file and registering it (or renaming and releasing it) is inside a
// critical step; the handler waits for every such step to end before it removes files. A step that
// starts once the handler runs never ends: the handler ends the process.
void EnterStep();
void LeaveStep();

// Called by the handler: waits for the steps under way, then calls remove on every registered path.
void RemoveEveryRegisteredFile(void (*remove)(const char* path));

}  // namespace interrupt_detail

#endif
