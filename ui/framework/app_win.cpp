#include "ui/framework/app_win.h"

#include <commctrl.h>

#include "base/wide_text_win.h"
#include "ui/framework/dialog_win.h"
#include "ui/framework/shell_rules.h"
#include "ui/readable/readable_win.h"

namespace {

// The one application object. A process has exactly one, by the framework's design.
CWinApp* g_application = nullptr;

// A returned length equal to the buffer size means the path was cut off, so the buffer doubles and
// the call is repeated. On failure the length is 0, which ends the loop with an empty path.
std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

CWinApp::CWinApp()
    : m_hInstance(GetModuleHandleW(nullptr)), m_modulePath(ModulePath()) {
  g_application = this;
  m_host.resourceModule = m_hInstance;
  m_host.displayName = DisplayNameFromModulePath(m_modulePath);
  m_host.mainDialog = [this] { return m_pMainWnd; };
  m_host.dialogGone = [this](const CDialog* dialog) {
    if (m_pMainWnd == dialog) m_pMainWnd = nullptr;
  };
  m_host.help = [this] { OnHelp(); };
  CDialog::SetHost(&m_host);
}

CWinApp::~CWinApp() {
  if (g_application != this) return;
  g_application = nullptr;
  CDialog::SetHost(nullptr);
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

std::string CWinApp::HelpFilePath() const { return WideToAnsi(HelpFileFromModulePath(m_modulePath)); }

void CWinApp::OnHelp() {
  // The topic belongs to the dialog in front: the main window, or a box running over it.
  HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
  // GetLastActivePopup gives back the main window itself when it has no popup. A front window that
  // CDialog did not make yields no dialog, and the main one is used.
  HWND front = main ? GetLastActivePopup(main) : GetActiveWindow();
  CDialog* dialog = CDialog::FromHandle(front);
  if (!dialog) dialog = m_pMainWnd;
  if (!dialog) return;
  WinHelp(HelpContextOfTemplate(dialog->TemplateId()));
}

void CWinApp::WinHelp(ULONG_PTR data, UINT command) {
  HWND owner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
  if (!CallHelpViewer(owner, HelpFilePath(), command, data)) {
    if (m_pMainWnd && owner)
      m_pMainWnd->MessageBoxUtf8("启动帮助失败。");
    else
      ReadableMessageBox(nullptr, L"启动帮助失败。", m_host.displayName, MB_OK);
  }
}

BOOL CWinApp::CallHelpViewer(HWND owner, const std::string& helpFile, UINT command, ULONG_PTR data) {
  return ::WinHelpA(owner, helpFile.c_str(), command, data);
}

CWinApp* AfxGetApp() { return g_application; }

void Enable3dControlsStatic() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
}

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  if (app->InitInstance()) {
    // Only an application that keeps windows open after InitInstance needs a loop of its own.
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; testing for a positive value ends the
    // loop on both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return app->ExitInstance();
}
