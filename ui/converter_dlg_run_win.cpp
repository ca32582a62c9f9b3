// The dialog's side of a conversion run: input locked while it goes (but Exit, which stops it), the
// listing and progress in the caption, the status at its end.
#include "ui/converter_dlg.h"

#include <iterator>
#include <utility>
#include <vector>

#include "base/wide_text_win.h"
#include "jobs/directory_job.h"
#include "jobs/file_list_job.h"
#include "ui/resource.h"

namespace {

constexpr char kProgressText[] = " - 正在转换 ";
constexpr char kListingText[] = " - 正在查找 ";

// The caption follows a run at most this often, so a fast run spends its time on books, not captions.
constexpr DWORD kProgressInterval = 100;
constexpr UINT_PTR kProgressTimer = 1;

// Every control the user could act on but Exit; a run disables them all.
constexpr int kInputControls[] = {IDOK, IDC_SOURCE_PATH, IDC_BROWSE_SOURCE, IDC_TARGET_PATH, IDC_BROWSE_TARGET,
                                  IDC_BY_DIRECTORY};

}  // namespace

void CConverterDlg::ConvertSelectedFiles() {
  // Made here, so the run's thread never shares the dialog's pick, which the job empties.
  DesktopJob job = SelectedFilesJob(m_nSelected, m_arrSelected, m_strSource, m_strTarget);
  StartRun([this, job = std::move(job)]() mutable { return m_run->RunJob(std::move(job)); });
}

void CConverterDlg::ConvertDirectory() {
  // Listed whole on the run's thread before the first conversion, so the caption counts the files
  // found and a stop ends the listing, and text files written into the source tree stay out of this run.
  // A folder that cannot be listed fails the run where it was met, once the books before it converted.
  StartRun([this, window = m_hWnd, source = m_strSource, target = m_strTarget] {
    std::vector<std::string> files;
    const std::string unlistable = CollectFiles(source, files);
    const int result = m_run->RunJob(DirectoryJob(std::move(files), target));
    return EndDirectoryRun(result, unlistable, *m_run, [window](const std::string& message) {
      // As a failed book's message: the run waits until the user has read it.
      SendMessageW(window, WM_RUN_MESSAGE, 0, reinterpret_cast<LPARAM>(&message));
    });
  });
}

std::string CConverterDlg::CollectFiles(std::string folder, std::vector<std::string>& files) {
  FolderListing listing = m_run->ListFiles(folder);
  files.insert(files.end(), std::make_move_iterator(listing.files.begin()), std::make_move_iterator(listing.files.end()));
  return std::move(listing.unlistableFolder);
}

void CConverterDlg::StartRun(std::function<int()> work) {
  // Made whole before it starts: the work reaches it through m_run on the run's thread. Made before
  // the input is locked, so that the window, a run going, keeps the focus that locking gives it.
  m_run = std::make_unique<ConversionRun>(m_hWnd);
  LockInput(true);
  m_progressShownAt = GetTickCount() - kProgressInterval;
  m_run->Start(std::move(work));
}

void CConverterDlg::StopRunThenClose() {
  m_closeAfterRun = true;
  m_run->RequestStop();
}

void CConverterDlg::OnRunDone(int result) {
  if (!m_run) return;
  m_run.reset();
  if (m_progressTimerSet) {
    KillTimer(m_hWnd, kProgressTimer);
    m_progressTimerSet = false;
  }
  LockInput(false);
  if (std::exchange(m_closeAfterRun, false)) {
    CDialog::OnCancel();  // as Exit outside a run
    return;
  }
  ShowStatus(LoadStringAnsi(result == 0 ? IDS_CONVERT_SUCCEEDED : IDS_CONVERT_FAILED));
}

void CConverterDlg::ShowProgress() {
  if (!m_run) return;
  const DWORD now = GetTickCount();
  const DWORD since = now - m_progressShownAt;
  if (since < kProgressInterval) {
    // Too soon after the last change: the timer shows the latest book a moment later.
    if (!m_progressTimerSet) m_progressTimerSet = SetTimer(m_hWnd, kProgressTimer, kProgressInterval - since, nullptr) != 0;
    return;
  }
  const RunProgress progress = m_run->TakeProgress();
  std::wstring caption = AnsiToWide(m_strTitle);
  if (progress.book != 0)
    caption += Utf8ToWide(kProgressText) + std::to_wstring(progress.book) + L"/" + std::to_wstring(progress.total);
  else if (progress.found != 0)
    caption += Utf8ToWide(kListingText) + std::to_wstring(progress.found);
  else
    return;
  m_progressShownAt = now;
  SetWindowTextW(m_hWnd, caption.c_str());
}

void CConverterDlg::LockInput(bool locked) {
  HMENU systemMenu = GetSystemMenu(m_hWnd, FALSE);
  if (locked) {
    m_focusBeforeRun = GetFocus();
    m_lockedControls.clear();
    for (int id : kInputControls) {
      if (HWND control = GetDlgItem(id)) {
        m_lockedControls.emplace_back(control, IsWindowEnabled(control));
        EnableWindow(control, FALSE);
      }
    }
    KeepKeysDuringRun();
  } else {
    for (const auto& [control, wasEnabled] : m_lockedControls) EnableWindow(control, wasEnabled);
    m_lockedControls.clear();
    if (m_focusBeforeRun && IsChild(m_hWnd, m_focusBeforeRun))
      SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_focusBeforeRun), TRUE);
    m_focusBeforeRun = nullptr;
  }
  // Close stays: it stops the run.
  if (systemMenu) EnableMenuItem(systemMenu, IDM_ABOUTBOX, MF_BYCOMMAND | (locked ? MF_GRAYED : MF_ENABLED));
}

bool CConverterDlg::OnProgressTimer(WPARAM timer) {
  if (timer != kProgressTimer) return false;
  KillTimer(m_hWnd, kProgressTimer);
  m_progressTimerSet = false;
  ShowProgress();
  return true;
}

// A control disabled while it has the focus takes the keyboard with it: with no focus, keys reach the
// window as system keys, which the dialog manager passes by, and Esc would not stop the run. So the
// window itself holds the focus while its controls are disabled: Esc then comes as IDCANCEL (a stop),
// Enter as IDOK (refused during a run), and Space clicks nothing. Only a focus that was the window's
// is moved, so a run never takes the keyboard from another program.
void CConverterDlg::KeepKeysDuringRun() {
  HWND focus = GetFocus();
  if (focus && IsWindowEnabled(focus)) return;  // 退出 still has it, or the window: Esc works there
  if (focus ? IsChild(m_hWnd, focus) == FALSE : GetActiveWindow() != m_hWnd) return;
  SetFocus(m_hWnd);
}
