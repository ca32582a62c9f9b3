// The program's working window: pick files or folders, switch mode, convert, read the outcome
// in the caption.
#ifndef PAGEWISP_UI_CONVERTER_DLG_H
#define PAGEWISP_UI_CONVERTER_DLG_H

#include <memory>
#include <string>
#include <vector>

#include "jobs/message_sink.h"
#include "ui/framework/dialog_win.h"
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

  // The jobs, run on the dialog's state; each returns 0 or the first failure's code.
  int ConvertSelectedFiles();
  int ConvertDirectory();
  void CollectFiles(std::string folder, std::vector<std::string>& files);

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

  void SelectSourceFiles();
  void ChooseFolder(int selector);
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

  BoxSink m_boxSink{*this};
  std::unique_ptr<FilePicker> m_systemFilePicker;
  std::unique_ptr<FolderPicker> m_systemFolderPicker;
  FilePicker* m_filePicker;
  FolderPicker* m_folderPicker;
  MessageSink* m_messages;
};

#endif
