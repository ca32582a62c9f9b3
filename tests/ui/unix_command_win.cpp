#include "tests/ui/unix_command_win.h"

#include "base/wide_text_win.h"
#include "tests/jobs/native_files.h"

namespace uitest {

bool HasUnixProgram(const char* name) {
  const std::string path = std::string("Z:\\usr\\bin\\") + name;
  return GetFileAttributesA("Z:\\bin\\sh") != INVALID_FILE_ATTRIBUTES &&
         GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string UnixPath(std::string windowsPath) {
  if (windowsPath.rfind("Z:", 0) == 0 || windowsPath.rfind("z:", 0) == 0) windowsPath.erase(0, 2);
  for (char& c : windowsPath)
    if (c == '\\') c = '/';
  return windowsPath;
}

int RunUnixCommand(const std::string& shellCommand, const std::string& scratchFolder, DWORD timeoutMs) {
  const std::string status = scratchFolder + "\\unix-command.status";
  DeleteFileA(status.c_str());
  const std::string unixStatus = UnixPath(status);
  // Renamed into place whole, so that a status file seen is one fully written.
  const std::string script =
      shellCommand + "; echo $? >'" + unixStatus + ".new' && mv '" + unixStatus + ".new' '" + unixStatus + "'";
  // One argument for sh, in the command-line form that Wine splits into the Unix program's arguments.
  // Backslashes are doubled only where a quote follows them, the closing one included.
  std::string quoted;
  std::size_t backslashes = 0;
  for (const char c : script) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  std::wstring commandLine = L"sh -c \"" + AnsiToWide(quoted) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION shell{};
  if (!CreateProcessW(L"Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &shell))
    return -1;
  if (shell.hThread) CloseHandle(shell.hThread);
  if (shell.hProcess) CloseHandle(shell.hProcess);
  for (DWORD waited = 0; waited < timeoutMs && !nativefiles::Exists(status); waited += 10) Sleep(10);
  if (!nativefiles::Exists(status)) return -1;
  const std::string code = nativefiles::Read(status);
  DeleteFileA(status.c_str());
  try {
    return std::stoi(code);
  } catch (...) {
    return -1;
  }
}

}  // namespace uitest
