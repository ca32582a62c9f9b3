// The real Pagewisp.exe, started as a user starts it (Open with, Send To, a drop onto its icon: the paths
// on its command line), and its main window found from this process.
#ifndef PAGEWISP_TESTS_UI_PROGRAM_UNDER_TEST_WIN_H
#define PAGEWISP_TESTS_UI_PROGRAM_UNDER_TEST_WIN_H

#include <windows.h>

#include <string>
#include <vector>

namespace uitest {

// The main window's caption while no run has said anything.
extern const wchar_t kProgramTitle[];

// The program's path as Windows names it (Wine shows the Unix root as drive Z:).
std::wstring ProgramPath();
// What a window shows, whole, as wide text.
std::wstring WideTextOf(HWND window);

// One started program; a program the test left running is ended with its test.
class ProgramUnderTest {
public:
  ProgramUnderTest() = default;
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;
  ~ProgramUnderTest();

  // Started with these arguments after its name, each quoted; true once its main window is up,
  // else Failure() says what went wrong.
  bool Start(const std::vector<std::wstring>& arguments);
  const std::string& Failure() const { return m_failure; }

  HWND Window() const { return m_window; }
  HANDLE Process() const { return m_process.hProcess; }
  bool EndsWithin(DWORD ms) const;
  // A close request, as the caption's button makes it; true once the process has ended within ms.
  bool CloseWithin(DWORD ms) const;
  // Clicks 转换 and waits for the run's end (a minute at most); returns the caption it left.
  std::wstring ConvertAndWait() const;
  // The caption once a run has ended: the title with a status other than listing or progress.
  std::wstring WaitForFinalCaption() const;

private:
  PROCESS_INFORMATION m_process{};
  HWND m_window = nullptr;
  std::string m_failure;
};

// The drop the shell makes, DROPFILES and the wide paths, placed in the receiving process: a drop
// handle is that process's memory, and Wine carries no WM_DROPFILES block from one process to another.
// A fixed block is its own handle, so the receiver's DragQueryFileW reads it as it reads the shell's.
class RemoteDrop {
public:
  RemoteDrop(HANDLE process, const std::vector<std::wstring>& paths);
  ~RemoteDrop();
  RemoteDrop(const RemoteDrop&) = delete;
  RemoteDrop& operator=(const RemoteDrop&) = delete;
  WPARAM Handle() const { return reinterpret_cast<WPARAM>(m_memory); }
  // The block stays with the program to its end, for a drop it reads while this one is long gone.
  void LeaveToTheProgram() { m_memory = nullptr; }

private:
  HANDLE m_process;
  void* m_memory = nullptr;
};

}  // namespace uitest

#endif
