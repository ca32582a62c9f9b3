#include "ui/framework/dialog_win.h"

#include <vector>

#include "base/wide_text_win.h"
#include "ui/framework/data_exchange_win.h"
#include "ui/framework/dialog_host_win.h"
#include "ui/readable/readable_win.h"

namespace {

// The application, as it handed itself in; the one object of the program that outlives its dialogs.
const DialogHost* g_host = nullptr;

// Marks windows made by CDialog, so that FromHandle never takes another dialog's data for ours.
constexpr wchar_t kDialogProperty[] = L"Pagewisp.CDialog";

// Messages whose result a dialog procedure returns directly instead of through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
  switch (message) {
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case WM_VKEYTOITEM:
      return true;
    default:
      return false;
  }
}

CDialog* HostMainDialog() {
  const DialogHost* host = CDialog::Host();
  return host && host->mainDialog ? host->mainDialog() : nullptr;
}

// The main dialog must not become its own owner, so it gets none, as does a dialog opened while
// there is no main one.
HWND DefaultOwner(const CDialog* self) {
  CDialog* main = HostMainDialog();
  if (!main || main == self) return nullptr;
  return main->GetSafeHwnd();
}

}  // namespace

HINSTANCE DialogResourceModule() {
  const DialogHost* host = CDialog::Host();
  return host && host->resourceModule ? host->resourceModule : GetModuleHandleW(nullptr);
}

CDialog::CDialog(UINT templateId, HWND parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::~CDialog() {
  if (m_hWnd) {
    HWND window = m_hWnd;
    // Detaching first means the messages DestroyWindow sends find no object in DialogProc, so none
    // reaches virtual methods of an object already being destroyed.
    Detach();
    DestroyWindow(window);
  }
}

INT_PTR CDialog::DoModal() {
  HWND owner = m_parent ? m_parent : DefaultOwner(this);
  HINSTANCE module = DialogResourceModule();
  // Where the template's face cannot show its texts, the dialog is made from a copy naming one that can.
  const std::vector<DWORD> readable = ReadableDialogTemplate(module, m_templateId);
  // Set before the window exists, because OnInitDialog runs inside the call below and may already
  // call EndDialog, which picks its way of closing by this flag.
  m_modal = true;
  const INT_PTR result =
      readable.empty()
          ? DialogBoxParamW(module, MAKEINTRESOURCEW(m_templateId), owner, DialogProc, reinterpret_cast<LPARAM>(this))
          : DialogBoxIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(readable.data()), owner, DialogProc,
                                    reinterpret_cast<LPARAM>(this));
  m_modal = false;
  return result;
}

// A null parent keeps the one given to the constructor. Unlike DoModal, this does not fall back to
// the main dialog as owner.
bool CDialog::Create(HWND parent) {
  if (parent) m_parent = parent;
  m_modal = false;
  HINSTANCE module = DialogResourceModule();
  const std::vector<DWORD> readable = ReadableDialogTemplate(module, m_templateId);
  HWND window =
      readable.empty()
          ? CreateDialogParamW(module, MAKEINTRESOURCEW(m_templateId), m_parent, DialogProc,
                               reinterpret_cast<LPARAM>(this))
          : CreateDialogIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(readable.data()), m_parent,
                                       DialogProc, reinterpret_cast<LPARAM>(this));
  return window != nullptr;
}

// A modal dialog hands result to the waiting DoModal. A modeless one is destroyed at once and its
// result is dropped; m_hWnd is already null when DestroyWindow returns successfully.
void CDialog::EndDialog(INT_PTR result) {
  if (!m_hWnd) return;
  if (m_modal)
    ::EndDialog(m_hWnd, result);
  else
    DestroyWindow(m_hWnd);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  if (!m_hWnd) return FALSE;
  CDataExchange exchange(m_hWnd, saveAndValidate);
  DoDataExchange(&exchange);
  return TRUE;
}

void CDialog::MessageBoxUtf8(std::string_view utf8Text) {
  const DialogHost* host = CDialog::Host();
  const std::wstring caption = host ? host->displayName : std::wstring();
  ReadableMessageBox(m_hWnd, Utf8ToWide(utf8Text), caption, MB_OK);
}

void CDialog::SetHost(const DialogHost* host) { g_host = host; }

const DialogHost* CDialog::Host() { return g_host; }

// Looks the object up by the property instead of DWLP_USER, so it can be asked about windows of
// other classes and gives nullptr for them.
CDialog* CDialog::FromHandle(HWND window) {
  if (!window) return nullptr;
  return static_cast<CDialog*>(GetPropW(window, kDialogProperty));
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

// Stores the object twice: DWLP_USER serves DialogProc on each message, the property serves
// FromHandle. Detach has to clear both.
void CDialog::Attach(HWND window) {
  m_hWnd = window;
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
  SetPropW(window, kDialogProperty, this);
}

// Does nothing once m_hWnd is null, so the host hears of each attached window once. The host is
// told before m_hWnd is cleared and can still read the handle in its callback.
void CDialog::Detach() {
  if (!m_hWnd) return;
  RemovePropW(m_hWnd, kDialogProperty);
  SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
  if (const DialogHost* host = CDialog::Host(); host && host->dialogGone) host->dialogGone(this);
  m_hWnd = nullptr;
}

void CDialog::CenterOverOwner() {
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  HWND owner = GetWindow(m_hWnd, GW_OWNER);
  RECT area{};
  // A hidden or minimised owner has no useful place on screen, so the work area of the dialog's
  // monitor is used instead.
  if (owner && IsWindowVisible(owner) && !IsIconic(owner)) {
    GetWindowRect(owner, &area);
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    area = monitor.rcWork;
  }
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // For an area from 100 to 900 and a width of 300, x is 100 + (800 - 300) / 2 = 350. A dialog
  // wider than the area sticks out on both sides.
  const int x = area.left + ((area.right - area.left) - width) / 2;
  const int y = area.top + ((area.bottom - area.top) - height) / 2;
  SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialog::OnHelpRequest(const HELPINFO* info) {
  // F1 in a top-level dialog with no Shift, Ctrl or Alt held becomes the Help command of the
  // main window, which the application answers.
  if (!info || info->iContextType != HELPINFO_WINDOW) return;
  if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return;
  if (GetWindowLongPtrW(m_hWnd, GWL_STYLE) & WS_CHILD) return;
  CDialog* main = HostMainDialog();
  HWND target = (main && main->GetSafeHwnd()) ? main->GetSafeHwnd() : m_hWnd;
  // The zero high word equals BN_CLICKED, so Dispatch treats this like a click on a Help button.
  // Without a main window the dialog sends it to itself.
  SendMessageW(target, WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // No exception may cross the system's code that called us.
  try {
    // Attaching comes before the lookup so that WM_INITDIALOG itself reaches the object. Messages
    // sent earlier, such as WM_SETFONT, find no object and get default handling.
    if (message == WM_INITDIALOG) reinterpret_cast<CDialog*>(lParam)->Attach(window);
    CDialog* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!dialog) return FALSE;
    return dialog->Dispatch(message, wParam, lParam);
  } catch (...) {
    return FALSE;
  }
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const BOOL focusDefault = OnInitDialog();
      // OnInitDialog may have closed a modeless dialog, which leaves no window to centre.
      if (m_hWnd) CenterOverOwner();
      // TRUE lets the system set the focus to the control it chose; FALSE keeps the focus
      // OnInitDialog set.
      return focusDefault;
    }
    // Handled before OnMessage is asked, so an override cannot swallow it and leave the object
    // tied to a dead window.
    case WM_NCDESTROY:
      Detach();
      return FALSE;
    case WM_HELP:
      OnHelpRequest(reinterpret_cast<const HELPINFO*>(lParam));
      SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TRUE);
      return TRUE;
    default:
      break;
  }

  LRESULT result = 0;
  if (OnMessage(message, wParam, lParam, result)) {
    if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
    // The handler may have destroyed the window, in which case there is nowhere left to store the
    // result.
    if (m_hWnd) SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
  }

  // Reached just when OnMessage declined, so an override can take these commands over. Enter and
  // Esc arrive here too, as IDOK and IDCANCEL with a zero high word.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDOK:
        OnOK();
        return TRUE;
      case IDCANCEL:
        OnCancel();
        return TRUE;
      case ID_HELP:
        if (const DialogHost* host = CDialog::Host(); host && host->help) host->help();
        return TRUE;
      default:
        break;
    }
  }
  return FALSE;
}
