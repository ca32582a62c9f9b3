// The application object: exactly one exists while the program runs; the entry point finds it,
// calls InitInstance, and ends the process when that returns FALSE.
#ifndef PAGEWISP_UI_FRAMEWORK_APP_WIN_H
#define PAGEWISP_UI_FRAMEWORK_APP_WIN_H

#include <windows.h>

#include <string>

#include "ui/framework/dialog_host_win.h"

class CDialog;

class CWinApp {
public:
  CWinApp();  // becomes the application object that AfxGetApp returns and the dialogs' host
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The Help command: opens the help topic of the dialog in front.
  void OnHelp();
  // Asks the help viewer for a topic of the help file; tells the user when it cannot be started.
  void WinHelp(ULONG_PTR data, UINT command = HELP_CONTEXT);

  // The program's path with ".HLP" in place of its extension.
  std::string HelpFilePath() const;

  HINSTANCE m_hInstance;
  CDialog* m_pMainWnd = nullptr;  // cleared when that dialog's window goes away

protected:
  // Starts the system help viewer; FALSE when it cannot be started.
  virtual BOOL CallHelpViewer(HWND owner, const std::string& helpFile, UINT command, ULONG_PTR data);

private:
  std::wstring m_modulePath;
  DialogHost m_host;  // what the dialogs get of this application, the display name among it
};

// The application object, or nullptr when there is none.
CWinApp* AfxGetApp();
// Visual styles and the common controls, in place of the old three-dimensional dialog controls.
void Enable3dControlsStatic();
// The framework's entry: initialises, runs the application object's InitInstance, then its exit step.
int AfxWinMain();

#endif
