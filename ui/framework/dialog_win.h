// A dialog built from a template in the program's resources, in the usual pattern of one class
// per dialog: OnInitDialog, DoDataExchange driven by UpdateData, OnOK and OnCancel for the
// commands IDOK and IDCANCEL, and everything else dispatched to OnMessage.
#ifndef PAGEWISP_UI_FRAMEWORK_DIALOG_WIN_H
#define PAGEWISP_UI_FRAMEWORK_DIALOG_WIN_H

#include <windows.h>

#include <string>
#include <string_view>

class CDataExchange;
struct DialogHost;

// The Help command that F1 turns into; the application answers it.
inline constexpr WORD ID_HELP = 0xE146;

// The module whose resources hold the dialogs: the application's, or the program file's own when there
// is no application object.
HINSTANCE DialogResourceModule();

class CDialog {
public:
  explicit CDialog(UINT templateId, HWND parent = nullptr);
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog in its own modal loop over its owner (the given parent, else the
  // application's main window) and returns the end code, or -1 when it cannot be created.
  INT_PTR DoModal();
  // Creates the dialog without a modal loop; the caller pumps messages. For hosts and tests.
  bool Create(HWND parent = nullptr);
  // Ends a modal run, or destroys a dialog made by Create.
  void EndDialog(INT_PTR result);

  // TRUE: controls into members; FALSE: members into controls.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND GetDlgItem(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }
  UINT TemplateId() const { return m_templateId; }

  // Shows utf8Text in a message box owned by this dialog: the application's name as caption,
  // one OK button, no icon. Returns when the user has closed it.
  void MessageBoxUtf8(std::string_view utf8Text);

  // The dialog object behind a window made by this class, or nullptr.
  static CDialog* FromHandle(HWND window);

  // The host of every dialog, the application object, handed in when it starts (nullptr when it ends):
  // the resources' module, the main dialog, the message boxes' caption and the Help command.
  static void SetHost(const DialogHost* host);
  static const DialogHost* Host();

protected:
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual void OnOK();
  virtual void OnCancel();
  // The message map: return true when the message was handled, with its result in result.
  // Unhandled messages get the dialog defaults.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  HWND m_hWnd = nullptr;

private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void Attach(HWND window);
  void Detach();
  void CenterOverOwner();
  void OnHelpRequest(const HELPINFO* info);

  UINT m_templateId;
  HWND m_parent;
  bool m_modal = false;
};

#endif
