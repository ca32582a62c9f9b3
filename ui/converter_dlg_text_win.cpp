// The dialog's own texts: strings from its resources, and the caption that ends in a run's status.
// Both halves of the dialog (the window and its side of a run) use them; they use nothing of either.
#include "ui/converter_dlg.h"

#include <string_view>

#include "base/wide_text_win.h"

std::string CConverterDlg::LoadStringAnsi(UINT id) {
  const wchar_t* text = nullptr;
  const int length = LoadStringW(DialogResourceModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || !text) return {};
  return WideToAnsi(std::wstring_view(text, static_cast<std::size_t>(length)));
}

void CConverterDlg::ShowStatus(std::string status) {
  SetWindowTextW(m_hWnd, AnsiToWide(m_strTitle + " - " + status).c_str());
}
