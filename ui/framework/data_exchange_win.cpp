#include "ui/framework/data_exchange_win.h"

#include "base/wide_text_win.h"
#include "ui/window/window_tree_win.h"

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
  HWND control = pDX->Control(id);
  if (!control) return;
  if (pDX->m_bSaveAndValidate)
    value = WideToAnsi(WindowText(control));
  else
    SetWindowTextW(control, AnsiToWide(value).c_str());
}

void DDX_Check(CDataExchange* pDX, int id, BOOL& value) {
  HWND control = pDX->Control(id);
  if (!control) return;
  if (pDX->m_bSaveAndValidate)
    value = static_cast<BOOL>(SendMessageW(control, BM_GETCHECK, 0, 0));
  else
    SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}
