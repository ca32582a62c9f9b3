#include "ui/converter_dlg.h"

#include <shellapi.h>

#include "base/file_system.h"
#include "base/path_rules.h"
#include "base/wide_text_win.h"
#include "jobs/file_list_job.h"
#include "ui/about_dlg.h"
#include "ui/converter_rules.h"
#include "ui/framework/data_exchange_win.h"
#include "ui/readable/readable_win.h"
#include "ui/resource.h"
#include "ui/window/window_tree_win.h"

namespace {

constexpr char kEmptyFieldMessage[] = "请先选择待转换的Ebk2文件存放的目录或者待转换的Ebk2文件！";

// The dropped paths in the process code page, in the order the drop lists them.
std::vector<std::string> DroppedPaths(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
    if (!path.empty()) paths.push_back(WideToAnsi(path));
  }
  return paths;
}

}  // namespace

CConverterDlg::CConverterDlg(HWND parent) : CConverterDlg(ConverterDlgServices{}, parent) {}

CConverterDlg::CConverterDlg(const ConverterDlgServices& services, HWND parent)
    : CDialog(IDD_CONVERTER_DIALOG, parent),
      m_nSelected(0),
      m_bByDirectory(FALSE),
      m_hIcon(LoadIconW(DialogResourceModule(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_filePicker(services.filePicker),
      m_folderPicker(services.folderPicker),
      m_messages(services.messages ? services.messages : &m_boxSink) {
  if (!m_filePicker) {
    m_systemFilePicker = MakeSystemFilePicker();
    m_filePicker = m_systemFilePicker.get();
  }
  if (!m_folderPicker) {
    m_systemFolderPicker = MakeSystemFolderPicker();
    m_folderPicker = m_systemFolderPicker.get();
  }
}

// The icon is a shared resource handle: it is never destroyed.
CConverterDlg::~CConverterDlg() = default;

void CConverterDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_SOURCE_PATH, m_strSource);
  DDX_Text(pDX, IDC_TARGET_PATH, m_strTarget);
  DDX_Check(pDX, IDC_BY_DIRECTORY, m_bByDirectory);
}

bool CConverterDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_RUN_MESSAGE:
      m_messages->ShowMessage(*reinterpret_cast<const std::string*>(lParam));
      return true;
    case WM_RUN_PROGRESS:
      ShowProgress();
      return true;
    case WM_TIMER:
      return OnProgressTimer(wParam);
    case WM_RUN_DONE:
      OnRunDone(static_cast<int>(wParam));
      return true;
    case WM_SETFOCUS:
      // During a run the window keeps the keyboard itself rather than give it back to a control
      // that the run disabled (or to 退出, which Space would click).
      return m_run != nullptr;
    case WM_ACTIVATE:
      if (!m_run || LOWORD(wParam) == WA_INACTIVE) return false;
      KeepKeysDuringRun();
      return true;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return true;
    case WM_SYSCOMMAND:
      return OnSysCommand(static_cast<UINT>(wParam), lParam);
    case WM_PAINT:
      return OnPaint();
    case WM_QUERYDRAGICON:
      result = reinterpret_cast<LRESULT>(OnQueryDragIcon());
      return true;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return false;
      // During a run no click counts but Exit's, which stops the run (OnCancel).
      if (m_run && LOWORD(wParam) != IDCANCEL) return true;
      switch (LOWORD(wParam)) {
        case IDC_BROWSE_SOURCE:
          OnBrowseSource();
          return true;
        case IDC_BROWSE_TARGET:
          OnBrowseTarget();
          return true;
        case IDC_BY_DIRECTORY:
          OnByDirectory();
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

BOOL CConverterDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // The about item at the end of the system menu, behind a separator.
  if (HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE)) {
    const std::string aboutText = LoadStringAnsi(IDS_ABOUTBOX);
    if (!aboutText.empty()) {
      AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, AnsiToWide(aboutText).c_str());
    }
  }

  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  m_strTitle = WideToAnsi(WindowText(m_hWnd));

  // A pick of many books is one long line; the fields show its start where the system cannot.
  ShowLongLines(GetDlgItem(IDC_SOURCE_PATH));
  ShowLongLines(GetDlgItem(IDC_TARGET_PATH));

  DragAcceptFiles(m_hWnd, TRUE);
  if (!m_startPaths.empty()) {
    OpenPaths(m_startPaths);
    m_startPaths.clear();
  }

  return TRUE;  // the focus goes to the first tab stop, the Convert button
}

void CConverterDlg::OnOK() {
  if (m_run) return;  // Enter during a run: one run at a time
  UpdateData(TRUE);
  if (m_strSource.empty() || m_strTarget.empty()) {
    m_messages->ShowMessage(kEmptyFieldMessage);
    return;
  }
  if (m_bByDirectory)
    ConvertDirectory();
  else
    ConvertSelectedFiles();
  // The dialog stays open: Convert never ends it.
}

void CConverterDlg::OnCancel() {
  // Exit, Esc, Alt+F4 and the close box during a run: the run stops after the book under way (ending
  // now would cut its text short) and the window closes when it has ended.
  if (m_run) {
    StopRunThenClose();
    return;
  }
  CDialog::OnCancel();
}

void CConverterDlg::OnBrowseSource() {
  // The controls are not read first: text typed since the last read gives way to the stored text.
  if (m_bByDirectory)
    ChooseSourceFolder();
  else
    SelectSourceFiles();
  UpdateData(FALSE);
}

void CConverterDlg::OnBrowseTarget() { ChooseTargetFolder(); }

void CConverterDlg::OnByDirectory() {
  UpdateData(TRUE);
  ApplyMode();
}

void CConverterDlg::SetMode(BOOL byDirectory) {
  if ((m_bByDirectory != FALSE) == (byDirectory != FALSE)) return;
  m_bByDirectory = byDirectory;
  ApplyMode();
}

void CConverterDlg::ApplyMode() {
  if (m_bByDirectory) {
    SetReadOnly(IDC_SOURCE_PATH, TRUE);
    SetReadOnly(IDC_TARGET_PATH, TRUE);
    SetDlgItemTextW(m_hWnd, IDC_SOURCE_LABEL, Utf8ToWide("选择要转换的目录：").c_str());
    SetDlgItemTextW(m_hWnd, IDC_TARGET_LABEL, Utf8ToWide("转换输出的目录：").c_str());
    ShowWindow(GetDlgItem(IDC_BROWSE_TARGET), SW_SHOW);
  } else {
    SetReadOnly(IDC_SOURCE_PATH, FALSE);
    SetReadOnly(IDC_TARGET_PATH, FALSE);
    SetDlgItemTextW(m_hWnd, IDC_SOURCE_LABEL, Utf8ToWide("选择要转换的文件：").c_str());
    SetDlgItemTextW(m_hWnd, IDC_TARGET_LABEL, Utf8ToWide("转换输出的文件：").c_str());
    ShowWindow(GetDlgItem(IDC_BROWSE_TARGET), SW_HIDE);
  }
  // The pick goes with the texts: what is typed after a switch is what Convert converts.
  m_arrSelected.clear();
  m_nSelected = 0;
  m_strSource = "";
  m_strTarget = "";
  UpdateData(FALSE);
}

void CConverterDlg::OnDropFiles(HDROP drop) {
  const std::vector<std::string> paths = DroppedPaths(drop);
  DragFinish(drop);
  if (m_run) return;  // no input during a run
  OpenPaths(paths);
}

void CConverterDlg::OpenPaths(const std::vector<std::string>& paths) {
  if (paths.size() == 1 && IsFolder(paths[0])) {
    // As the folder picker from the source button: the target starts out equal to the source.
    SetMode(TRUE);
    m_strSource = paths[0];
    m_strTarget = paths[0];
    UpdateData(FALSE);
    return;
  }
  std::vector<std::string> books;
  for (const std::string& path : paths)
    if (!IsFolder(path)) books.push_back(path);
  if (books.empty()) return;  // folders only: the file picker would not take them
  SetMode(FALSE);
  TakePick(std::move(books));
  UpdateData(FALSE);
}

void CConverterDlg::SelectSourceFiles() {
  std::vector<std::string> chosen;
  if (!m_filePicker->PickFiles(m_hWnd, chosen)) return;  // cancel or overflow changes nothing
  TakePick(std::move(chosen));
}

void CConverterDlg::TakePick(std::vector<std::string> chosen) {
  m_arrSelected = std::move(chosen);
  m_nSelected = 0;
  m_strSource = "";
  m_strTarget = "";
  // The texts the run will write, numbered as it numbers them where two books want one.
  const std::vector<std::string> texts = PickedTexts(m_arrSelected);
  for (std::size_t i = 0; i < m_arrSelected.size(); ++i) {
    m_strSource += m_arrSelected[i] + " ";
    m_strTarget += texts[i] + " ";
    ++m_nSelected;
  }
  // Only one picked file may be edited before converting; a list is a display.
  const BOOL readOnly = m_nSelected == 1 ? FALSE : TRUE;
  SetReadOnly(IDC_SOURCE_PATH, readOnly);
  SetReadOnly(IDC_TARGET_PATH, readOnly);
}

void CConverterDlg::ChooseSourceFolder() {
  const std::string folder = BrowseForFolder();
  // The target folder starts out equal to the source folder.
  m_strSource = folder;
  m_strTarget = folder;
  UpdateData(FALSE);
}

void CConverterDlg::ChooseTargetFolder() {
  m_strTarget = BrowseForFolder();
  UpdateData(FALSE);
}

std::string CConverterDlg::BrowseForFolder() { return m_folderPicker->PickFolder(m_hWnd); }

bool CConverterDlg::OnSysCommand(UINT nID, LPARAM) {
  // Whatever the low four bits hold: 0x0010 to 0x001F all open the about box.
  if (!IsAboutCommand(nID)) return false;  // moving, closing and the rest: the default processing
  if (m_run) return true;                  // greyed during a run
  CAboutDlg dlgAbout;
  dlgAbout.DoModal();
  return true;
}

bool CConverterDlg::OnPaint() {
  if (!IsIconic(m_hWnd)) return false;  // the dialog paints itself as usual
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(m_hWnd, &paint);
  SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const IconPosition at = MinimisedIconPosition(client.right - client.left, client.bottom - client.top,
                                                GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  DrawIcon(dc, at.x, at.y, m_hIcon);
  EndPaint(m_hWnd, &paint);
  return true;
}

HCURSOR CConverterDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CConverterDlg::SetReadOnly(int id, BOOL readOnly) {
  SendMessageW(GetDlgItem(id), EM_SETREADONLY, static_cast<WPARAM>(readOnly), 0);
}
