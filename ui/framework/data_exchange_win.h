// Dialog data exchange: binds members to controls, in the direction UpdateData asks for.
#ifndef PAGEWISP_UI_FRAMEWORK_DATA_EXCHANGE_WIN_H
#define PAGEWISP_UI_FRAMEWORK_DATA_EXCHANGE_WIN_H

#include <windows.h>

#include <string>

class CDataExchange {
public:
  // window is the dialog's own; the exchange needs nothing of the dialog class but its controls.
  CDataExchange(HWND window, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_hDlg(window) {}
  HWND Control(int id) const { return GetDlgItem(m_hDlg, id); }

  BOOL m_bSaveAndValidate;  // TRUE: controls into members
  HWND m_hDlg;
};

// Text of an edit control and a string in the process code page.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
// State of a check box: 0 clear, 1 checked.
void DDX_Check(CDataExchange* pDX, int id, BOOL& value);

#endif
