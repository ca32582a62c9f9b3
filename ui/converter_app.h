// The application: runs the main dialog modally and ends when it closes.
#ifndef PAGEWISP_UI_CONVERTER_APP_H
#define PAGEWISP_UI_CONVERTER_APP_H

#include "ui/framework/app_win.h"

class CConverterApp : public CWinApp {
public:
  CConverterApp() = default;
  BOOL InitInstance() override;
};

#endif
