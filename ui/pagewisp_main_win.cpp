// The program's entry: the application object and the framework's start.
#include <windows.h>

#include "ui/converter_app.h"

CConverterApp theApp;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return AfxWinMain(); }
