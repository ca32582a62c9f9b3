// What a dialog asks of the application it runs in. The application fills one in and hands it to
// the dialogs at its start (CDialog::SetHost), so the dialog code reaches the application without
// knowing its class or calling into it by name.
#ifndef PAGEWISP_UI_FRAMEWORK_DIALOG_HOST_WIN_H
#define PAGEWISP_UI_FRAMEWORK_DIALOG_HOST_WIN_H

#include <windows.h>

#include <functional>
#include <string>

class CDialog;

struct DialogHost {
  // The module whose resources hold the dialog templates, strings and icons.
  HINSTANCE resourceModule = nullptr;
  // The caption of the message boxes, the program's name.
  std::wstring displayName;
  // The main dialog: the owner of the others and the receiver of the Help command; nullptr when none.
  std::function<CDialog*()> mainDialog;
  // Called when a dialog's window has gone, so that the host lets go of it if it is the main dialog.
  std::function<void(const CDialog*)> dialogGone;
  // The Help command: opens the help topic of the dialog in front.
  std::function<void()> help;
};

#endif
