#include "ui/about_dlg.h"

#include "ui/resource.h"

// No parent: when it runs, the main window becomes its owner.
CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
