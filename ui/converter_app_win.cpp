#include "ui/converter_app.h"

#include "ui/converter_dlg.h"

BOOL CConverterApp::InitInstance() {
  // No dialog holds an ActiveX control, so there is no control container to enable.
  Enable3dControlsStatic();

  CConverterDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();  // whatever it returns, also -1 when it cannot be created, the program ends
  m_pMainWnd = nullptr;

  // No message loop of our own: the framework's exit step runs and the process ends.
  return FALSE;
}
