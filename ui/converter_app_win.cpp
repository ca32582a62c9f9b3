#include "ui/converter_app.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "ui/converter_dlg.h"

namespace {

// The paths the program was started with (Open with, Send To, a drop onto its icon), in the process
// code page. Read from the wide command line, so that names outside any code page survive the parse.
std::vector<std::string> CommandLinePaths() {
  std::vector<std::string> paths;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return paths;
  for (int i = 1; i < count; ++i)
    if (arguments[i][0] != L'\0') paths.push_back(WideToAnsi(arguments[i]));
  LocalFree(arguments);
  return paths;
}

}  // namespace

BOOL CConverterApp::InitInstance() {
  // No dialog holds an ActiveX control, so there is no control container to enable.
  Enable3dControlsStatic();

  CConverterDlg dlg;
  dlg.SetStartPaths(CommandLinePaths());
  m_pMainWnd = &dlg;
  dlg.DoModal();  // whatever it returns, also -1 when it cannot be created, the program ends
  m_pMainWnd = nullptr;

  // No message loop of our own: the framework's exit step runs and the process ends.
  return FALSE;
}
