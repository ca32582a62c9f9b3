// Unix commands run from a Windows test under Wine, for what only the Unix side can do: press keys
// through the X server (xdotool), change a file's mode. Wine starts a Unix program from CreateProcess
// but gives no handle to wait on, so the command leaves its exit status in a file that is waited for.
#ifndef PAGEWISP_TESTS_UI_UNIX_COMMAND_WIN_H
#define PAGEWISP_TESTS_UI_UNIX_COMMAND_WIN_H

#include <windows.h>

#include <string>

namespace uitest {

// Whether the Unix root is there (Wine's drive Z:) with a shell and this program (e.g. "xdotool").
bool HasUnixProgram(const char* name);

// The Unix path of a path on drive Z:, the Unix root as Wine shows it.
std::string UnixPath(std::string windowsPath);

// Runs shellCommand with /bin/sh; scratchFolder takes its status file. Returns its exit status, or -1 when it could not start or did not end in time.
int RunUnixCommand(const std::string& shellCommand, const std::string& scratchFolder, DWORD timeoutMs = 20000);

}  // namespace uitest

#endif
