// The program's working window: pick files or folders, switch mode, convert, read the outcome
// in the caption.
#ifndef PAGEWISP_UI_CONVERTER_DLG_H
#define PAGEWISP_UI_CONVERTER_DLG_H

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "ui/conversion_run.h"
#include "ui/framework/dialog_win.h"
#include "ui/message_sink.h"
#include "ui/pickers.h"

// Where the dialog's pickers and messages come from. Left empty, the system's are used.
struct ConverterDlgServices {
  FilePicker* filePicker = nullptr;
  FolderPicker* folderPicker = nullptr;
  MessageSink* messages = nullptr;
};

class CConverterDlg : public CDialog {
public:
  explicit CConverterDlg(HWND parent = nullptr);
  CConverterDlg(const ConverterDlgServices& services, HWND parent = nullptr);
  ~CConverterDlg() override;

  // Paths named at start (the command line): picked when the window opens, as OpenPaths does.
  void SetStartPaths(std::vector<std::string> paths) { m_startPaths = std::move(paths); }
  // Picks paths as the pickers would: one folder switches to directory mode with it as source and
  // target; otherwise the files among them are picked as by the file picker (switching to file mode).
  void OpenPaths(const std::vector<std::string>& paths);
  // Whether a conversion run is going: the dialog then takes no input.
  bool IsRunning() const { return m_run != nullptr; }

  // The jobs Convert runs (converter_dlg_run_win.cpp). Each takes the dialog's state on the window's
  // thread and hands the work to a run object on its own thread, whose end (0 or the first failure's
  // code) comes back as WM_RUN_DONE: the status in the caption. ConvertSelectedFiles empties the pick.
  void ConvertSelectedFiles();
  void ConvertDirectory();
  // On the run's thread, during a run: appends every file below folder, at any depth, up to the first
  // folder that cannot be listed, which it returns (empty when the whole tree was listed).
  std::string CollectFiles(std::string folder, std::vector<std::string>& files);

  int m_nSelected;
  std::vector<std::string> m_arrSelected;
  std::string m_strTitle;
  std::string m_strSource;
  std::string m_strTarget;
  BOOL m_bByDirectory;
  HICON m_hIcon;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // Each returns false where the message gets the default processing instead.
  bool OnSysCommand(UINT nID, LPARAM lParam);
  bool OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnBrowseSource();
  void OnBrowseTarget();
  void OnByDirectory();
  void OnDropFiles(HDROP drop);

  void SelectSourceFiles();
  // The source folder, which the target folder follows; the target folder alone.
  void ChooseSourceFolder();
  void ChooseTargetFolder();
  std::string BrowseForFolder();
  void ShowStatus(std::string status);

private:
  // Shows messages in a message box owned by the dialog.
  class BoxSink : public MessageSink {
  public:
    explicit BoxSink(CDialog& dialog) : m_dialog(dialog) {}
    void ShowMessage(const std::string& utf8Text) override { m_dialog.MessageBoxUtf8(utf8Text); }
  private:
    CDialog& m_dialog;
  };

  void SetReadOnly(int id, BOOL readOnly);
  // Labels, fields and buttons for m_bByDirectory; the texts and the pick are emptied.
  void ApplyMode();
  void SetMode(BOOL byDirectory);
  void TakePick(std::vector<std::string> chosen);

  // The run (converter_dlg_run_win.cpp): input but Exit is locked while it goes, the caption shows
  // its listing and progress, its end shows the status, or closes the window after a stop.
  void StartRun(std::function<int()> work);
  void StopRunThenClose();
  void LockInput(bool locked);
  // The focus on the window itself when the run disabled the control that had it (or the window is
  // activated during a run), so that Esc stops the run.
  void KeepKeysDuringRun();
  void ShowProgress();
  // False when timer is not the progress timer.
  bool OnProgressTimer(WPARAM timer);
  void OnRunDone(int result);

  // A string resource in the process code page; empty when there is none.
  static std::string LoadStringAnsi(UINT id);

  BoxSink m_boxSink{*this};
  std::unique_ptr<FilePicker> m_systemFilePicker;
  std::unique_ptr<FolderPicker> m_systemFolderPicker;
  FilePicker* m_filePicker;
  FolderPicker* m_folderPicker;
  MessageSink* m_messages;
  std::vector<std::string> m_startPaths;

  std::unique_ptr<ConversionRun> m_run;
  std::vector<std::pair<HWND, BOOL>> m_lockedControls;  // each control the run disabled, and its state before
  HWND m_focusBeforeRun = nullptr;
  DWORD m_progressShownAt = 0;
  bool m_progressTimerSet = false;
  bool m_closeAfterRun = false;  // the user asked to leave during the run
};

#endif
