// The about box that the main window's system menu opens. Every message gets the dialog defaults.
#ifndef PAGEWISP_UI_ABOUT_DLG_H
#define PAGEWISP_UI_ABOUT_DLG_H

#include "ui/framework/dialog_win.h"

class CAboutDlg : public CDialog {
public:
  CAboutDlg();
};

#endif
