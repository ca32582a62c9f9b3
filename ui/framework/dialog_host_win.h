// What a dialog asks of the application it runs in. The application implements it and hands itself
// to the dialogs at its start (CDialog::SetHost), so the dialog code reaches the application without
// knowing its class or where it is kept.
#ifndef PAGEWISP_UI_FRAMEWORK_DIALOG_HOST_WIN_H
#define PAGEWISP_UI_FRAMEWORK_DIALOG_HOST_WIN_H

#include <windows.h>

#include <string>

class CDialog;

class CDialogHost {
public:
  virtual ~CDialogHost() = default;

  // The module whose resources hold the dialog templates, strings and icons.
  virtual HINSTANCE ResourceModule() const = 0;
  // The main dialog: the owner of the others and the receiver of the Help command; nullptr when none.
  virtual CDialog* MainDialog() const = 0;
  // Called when dialog's window has gone, so that the host lets go of it if it is the main dialog.
  virtual void OnDialogGone(const CDialog* dialog) = 0;
  // The caption of the message boxes, the program's name.
  virtual const std::wstring& DisplayNameWide() const = 0;
  // The Help command: opens the help topic of the dialog in front.
  virtual void OnHelp() = 0;
};

#endif
