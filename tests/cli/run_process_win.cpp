/*
 * Starts the program with inheritable handles as its standard streams, waits for it to end, then
 * reads its output back from two files in the scratch folder with line ends reduced to "\n". A
 * step that fails returns early with exitCode -1 and the reason in err. Each run recreates the
 * same two files, so runs that overlap need separate folders.
 */
#include "tests/cli/run_process.h"

#include <windows.h>

#include "tests/support/command_line_win.h"
#include "tests/support/ebk2_builder.h"

namespace testsupport {
namespace {

class Handle {
public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
  HANDLE handle_;
};

// The TRUE in the security attributes makes the handle inheritable; without it the new process
// could not use the handle as a standard stream.
HANDLE OpenInheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The C runtime writes "\r\n" for each "\n" of a text stream; tests compare the lines themselves.
std::string WithoutCarriageReturnsBeforeNewlines(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a '\r' directly before '\n' is dropped: "a\r\r\n" becomes "a\r\n", and a lone '\r' at
    // the end stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  return lines;
}

// A run that could not be made says why in place of the program's standard error, so that a test's
// failure shows the cause (exitCode stays -1).
ProcessResult NotRun(ProcessResult result, const char* step) {
  result.err = std::string("RunProcess: ") + step + " failed: error " + std::to_string(GetLastError());
  return result;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& args, const std::string& scratchFolder,
                         const ProcessOptions& options) {
  const std::string outPath = scratchFolder + "\\stdout";
  const std::string errPath = scratchFolder + "\\stderr";
  ProcessResult result;
  std::string notStarted;
  PROCESS_INFORMATION process{};
  {
    // These handles live only in this block, so the parent's own are closed before either file is
    // read back.
    Handle in(OpenInheritable("NUL", GENERIC_READ, OPEN_EXISTING));
    Handle out(OpenInheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS));
    Handle err(OpenInheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS));
    if (!out.valid() || !err.valid()) return NotRun(result, "creating the standard output and error files");

    std::string commandLine = CommandLineOf(args);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = options.closeStandardOutput ? nullptr : out.get();
    startup.hStdError = options.closeStandardError ? nullptr : err.get();
    // The first TRUE lets the new process inherit the handles named in startup. The command line
    // is passed through data() because the parameter is a pointer to writable characters.
    if (!CreateProcessA(args[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
      notStarted = NotRun(result, "CreateProcess").err;
    }
  }
  if (!notStarted.empty()) {
    // Wine's loader may have said why the new process ended before it ran, in the file it was given.
    result.err = notStarted;
    const std::string said = WithoutCarriageReturnsBeforeNewlines(ReadFile(errPath));
    if (!said.empty()) result.err += "; the new process said: " + said;
    return result;
  }
  {
    // The caller owns both handles CreateProcess returned; the wrappers close them on the early
    // return too.
    Handle processHandle(process.hProcess);
    Handle threadHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process.hProcess, &exitCode)) return NotRun(result, "GetExitCodeProcess");
    // Codes above INT_MAX turn negative: 0xC0000005, an access violation, becomes -1073741819.
    result.exitCode = static_cast<int>(exitCode);
  }
  result.out = WithoutCarriageReturnsBeforeNewlines(ReadFile(outPath));
  result.err = WithoutCarriageReturnsBeforeNewlines(ReadFile(errPath));
  return result;
}

}  // namespace testsupport
