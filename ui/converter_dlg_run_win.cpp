// The dialog's side of a conversion run: input locked while it goes (but Exit, which stops it), the
// listing and progress in the caption, the status at its end.
#include "ui/converter_dlg.h"

#include <utility>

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

void CConverterDlg::StartRun() {
  const bool byDirectory = m_bByDirectory != FALSE;
  const int selected = m_nSelected;
  // The job empties the list whatever happens; it is handed over whole, so the window never shares it.
  std::vector<std::string> list = std::move(m_arrSelected);
  m_arrSelected.clear();
  LockInput(true);
  m_progressShownAt = GetTickCount() - kProgressInterval;
  m_run = std::make_unique<ConversionRun>(
      m_hWnd, [byDirectory, selected, list = std::move(list), source = m_strSource, target = m_strTarget](
                  MessageSink& sink, JobProgress& progress) mutable {
        return byDirectory ? ::ConvertDirectory(source, target, sink, &progress)
                           : ::ConvertSelectedFiles(selected, list, source, target, sink, &progress);
      });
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
