// Identifiers of the program's resources, shared by the resource script and the code.
#ifndef PAGEWISP_UI_RESOURCE_H
#define PAGEWISP_UI_RESOURCE_H

#define IDM_ABOUTBOX 0x0010

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_CONVERTER_DIALOG 102
#define IDS_CONVERT_SUCCEEDED 102
#define IDS_CONVERT_FAILED 103
#define IDR_MAINFRAME 128

#define IDC_SOURCE_PATH 1000
#define IDC_BROWSE_SOURCE 1001
#define IDC_TARGET_PATH 1002
#define IDC_BROWSE_TARGET 1003
#define IDC_BY_DIRECTORY 1004
#define IDC_SOURCE_LABEL 1005
#define IDC_TARGET_LABEL 1006

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#endif
