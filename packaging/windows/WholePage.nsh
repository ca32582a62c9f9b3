; What Pagewisp's installer and uninstaller do, beyond their texts' faces and line breaks (WholeTexts.nsh),
; so that every page shows whole: buttons wide enough for their texts, path fields in a font that draws
; names whole, the branding text clear of the line beside it. Included by NSIS.template.in after
; WholeTexts.nsh; saved as UTF-8 with a byte-order mark, as that script is.

; Room a push button leaves beside its text, a side: its frame, the default button's border and the
; focus rectangle, a few pixels clear of them, and the pixels a text drawn wider than its metrics
; shifts by, being centred by them (under Wine the text is clipped 3 pixels inside the edge).
!define BUTTON_MARGIN 12
; The smallest em, in pixels, at which the bitmap cut of WenQuanYi Zen Hei Sharp draws any name whole:
; in its 12-pixel cells the strokes of 演 and 浒 run together, and an edit control lays its Latin
; letters out so that they part ("Program s") and the first is cut at the field's edge. The program's
; own path fields keep to the same.
!define SMALLEST_NAME_PIXELS 13

Var Frame.Window
Var Frame.Text
Var Frame.Width
Var Frame.Length
Var Frame.Buffer
Var Frame.Dc
Var Frame.Font
Var Frame.Identity
Var Frame.Metrics
Var Frame.At
Var Frame.Char
Var Frame.Temp
Var Frame.Needed

; $Frame.Width: the width $Frame.Text is drawn with in $Frame.Window's font, by the advances its glyphs
; are drawn with (under Wine a pixel wider for Latin letters than the font's metrics say). An
; ampersand marks the next letter's underline and takes no room.
!macro DrawnWidthFunction UN
Function ${UN}DrawnWidth
  StrLen $Frame.Length $Frame.Text
  System::Call '*(&w${NSIS_MAX_STRLEN} "$Frame.Text") p.s'
  Pop $Frame.Buffer
  SendMessage $Frame.Window ${WM_GETFONT} 0 0 $Frame.Font
  System::Call 'user32::GetDC(p $Frame.Window) p.s'
  Pop $Frame.Dc
  System::Call 'gdi32::SelectObject(p $Frame.Dc, p $Frame.Font) p.s'
  Pop $Frame.Font  ; the one to select again
  System::Call '*(i 0x10000, i 0, i 0, i 0x10000) p.s'
  Pop $Frame.Identity
  System::Call '*(&i20) p.s'
  Pop $Frame.Metrics
  StrCpy $Frame.Width 0
  StrCpy $Frame.At 0
  loop:
    IntCmp $Frame.At $Frame.Length end 0 end
    IntOp $Frame.Temp $Frame.At * 2
    IntOp $Frame.Temp $Frame.Buffer + $Frame.Temp
    System::Call '*$Frame.Temp(&i2 .s)'
    Pop $Frame.Char
    IntOp $Frame.Char $Frame.Char & 0xFFFF
    IntOp $Frame.At $Frame.At + 1
    IntCmp $Frame.Char 38 loop
    System::Call 'gdi32::GetGlyphOutlineW(p $Frame.Dc, i $Frame.Char, i 1, p $Frame.Metrics, i 0, p 0, p $Frame.Identity) i.s'
    Pop $Frame.Temp
    IntCmp $Frame.Temp -1 loop
    System::Call '*$Frame.Metrics(i, i, i, i, &i2 .s)'
    Pop $Frame.Temp
    IntOp $Frame.Width $Frame.Width + $Frame.Temp
    Goto loop
  end:
  System::Call 'gdi32::SelectObject(p $Frame.Dc, p $Frame.Font)'
  System::Call 'user32::ReleaseDC(p $Frame.Window, p $Frame.Dc)'
  System::Free $Frame.Metrics
  System::Free $Frame.Identity
  System::Free $Frame.Buffer
FunctionEnd
!macroend

; $Frame.Needed grows to the width a button needs for TEXT in $Frame.Window's font.
!macro NeedRoomFor UN TEXT
  StrCpy $Frame.Text "${TEXT}"
  Call ${UN}DrawnWidth
  IntOp $Frame.Width $Frame.Width + ${BUTTON_MARGIN}
  IntOp $Frame.Width $Frame.Width + ${BUTTON_MARGIN}
  ${If} $Frame.Width > $Frame.Needed
    StrCpy $Frame.Needed $Frame.Width
  ${EndIf}
!macroend

!macro WholePageFunctions UN
!insertmacro DrawnWidthFunction "${UN}"

; The frame's three buttons, one width as before, wide enough for every text any page gives them
; (NSIS changes them between and during pages: 安装, 卸载, 完成, 关闭). Set all at once, the first
; time a page shows, they stay; they grow to the left from Cancel's right edge, each gap kept.
Function ${UN}WholeButtons
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  GetDlgItem $R0 $HWNDPARENT 3  ; Back
  GetDlgItem $R1 $HWNDPARENT 1  ; Next
  GetDlgItem $R2 $HWNDPARENT 2  ; Cancel
  StrCpy $Frame.Needed 0
  StrCpy $Frame.Window $R1
  !insertmacro NeedRoomFor "${UN}" "$(^BackBtn)"
  !insertmacro NeedRoomFor "${UN}" "$(^NextBtn)"
  !insertmacro NeedRoomFor "${UN}" "$(^InstallBtn)"
  !insertmacro NeedRoomFor "${UN}" "$(^UninstallBtn)"
  !insertmacro NeedRoomFor "${UN}" "$(^CancelBtn)"
  !insertmacro NeedRoomFor "${UN}" "$(^CloseBtn)"
  !insertmacro NeedRoomFor "${UN}" "$(MUI_BUTTONTEXT_FINISH)"
  ${ForEach} $R3 0 2 + 1
    ${If} $R3 == 0
      StrCpy $Frame.Window $R0
    ${ElseIf} $R3 == 1
      StrCpy $Frame.Window $R1
    ${Else}
      StrCpy $Frame.Window $R2
    ${EndIf}
    System::Call 'user32::GetWindowTextW(p $Frame.Window, w .s, i ${NSIS_MAX_STRLEN})'
    Pop $Frame.Temp
    !insertmacro NeedRoomFor "${UN}" "$Frame.Temp"
  ${Next}
  ; The rectangles in the frame's client coordinates: Back's left and right, Next's, Cancel's, and
  ; the top and height they share.
  System::Call '*(i, i, i, i) p.s'
  Pop $Frame.Buffer
  System::Call 'user32::GetWindowRect(p $R2, p $Frame.Buffer)'
  System::Call 'user32::MapWindowPoints(p 0, p $HWNDPARENT, p $Frame.Buffer, i 2)'
  System::Call '*$Frame.Buffer(i .R4, i .R5, i .R6, i .R7)'
  IntOp $R3 $R6 - $R4  ; width now
  IntOp $R7 $R7 - $R5  ; height
  ${If} $Frame.Needed > $R3
    ; Cancel keeps its right edge ($R6).
    System::Call 'user32::GetWindowRect(p $R1, p $Frame.Buffer)'
    System::Call 'user32::MapWindowPoints(p 0, p $HWNDPARENT, p $Frame.Buffer, i 2)'
    System::Call '*$Frame.Buffer(i .s, i, i .s, i)'
    Pop $Frame.Temp   ; Next's left
    Pop $Frame.Width  ; Next's right
    IntOp $R4 $R4 - $Frame.Width  ; the gap between Next and Cancel
    System::Call 'user32::GetWindowRect(p $R0, p $Frame.Buffer)'
    System::Call 'user32::MapWindowPoints(p 0, p $HWNDPARENT, p $Frame.Buffer, i 2)'
    System::Call '*$Frame.Buffer(i, i, i .s, i)'
    Pop $Frame.Width  ; Back's right
    IntOp $Frame.Temp $Frame.Temp - $Frame.Width  ; the gap between Back and Next
    IntOp $R6 $R6 - $Frame.Needed  ; Cancel's new left
    System::Call 'user32::SetWindowPos(p $R2, p 0, i $R6, i $R5, i $Frame.Needed, i $R7, i 0x14)'  ; SWP_NOZORDER | SWP_NOACTIVATE
    IntOp $R6 $R6 - $R4
    IntOp $R6 $R6 - $Frame.Needed  ; Next's new left
    System::Call 'user32::SetWindowPos(p $R1, p 0, i $R6, i $R5, i $Frame.Needed, i $R7, i 0x14)'
    IntOp $R6 $R6 - $Frame.Temp
    IntOp $R6 $R6 - $Frame.Needed  ; Back's new left
    System::Call 'user32::SetWindowPos(p $R0, p 0, i $R6, i $R5, i $Frame.Needed, i $R7, i 0x14)'
  ${EndIf}
  System::Free $Frame.Buffer
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; The path field on the stack, where its font is the bitmap cut of WenQuanYi Zen Hei Sharp at an em
; under SMALLEST_NAME_PIXELS, gets that face at that size: a path holds names. Windows' dialog fonts
; are never that cut, so there nothing changes. The font lives as long as the installer.
Function ${UN}PathFieldForNames
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  System::Call 'user32::GetClassNameW(p r0, w .r1, i 32)'
  StrCmp $1 "Edit" 0 done
  SendMessage $0 ${WM_GETFONT} 0 0 $1
  StrCmp $1 0 done
  ; The face it is drawn with, whatever face it asks for, and its em: the height it asks for, or its
  ; cell less the leading.
  System::Call '*(&i92) p.r2'
  System::Call 'gdi32::GetObjectW(p r1, i 92, p r2)'
  System::Call '*$2(i .r4)'
  System::Call 'gdi32::CreateCompatibleDC(p 0) p.r6'
  System::Call 'gdi32::SelectObject(p r6, p r1) p.r5'
  System::Call 'gdi32::GetTextFaceW(p r6, i 64, w .r3)'
  ${If} $4 < 0
    IntOp $4 0 - $4
  ${Else}
    System::Call '*(&i60) p.r4'
    System::Call 'gdi32::GetTextMetricsW(p r6, p r4)'
    System::Call '*$4(i .s, i, i, i .s)'
    System::Free $4
    Pop $4  ; the cell
    Pop $5  ; the leading
    IntOp $4 $4 - $5
  ${EndIf}
  System::Call 'gdi32::SelectObject(p r6, p r5)'
  System::Call 'gdi32::DeleteDC(p r6)'
  ${If} $3 == "WenQuanYi Zen Hei Sharp"
  ${OrIf} $3 == "文泉驿点阵正黑"
    ${If} $4 < ${SMALLEST_NAME_PIXELS}
      System::Call '*$2(i -${SMALLEST_NAME_PIXELS}, i 0)'
      System::Call 'gdi32::CreateFontIndirectW(p r2) p.r3'
      SendMessage $0 ${WM_SETFONT} $3 1
    ${EndIf}
  ${EndIf}
  System::Free $2
done:
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Under Wine the branding text's static control leaves its background unpainted, so the separator
; line beside it runs through the letters, where Windows paints the text over the line. The line
; starts where the text ends, behind the blank the text ends with, as it shows on Windows.
Function ${UN}ClearBranding
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  GetDlgItem $R0 $HWNDPARENT 1256  ; the branding text
  ; Shown on this page (the frame itself is not, yet, when its first page shows).
  System::Call 'user32::GetWindowLongW(p $R0, i -16) i.s'  ; GWL_STYLE
  Pop $R1
  IntOp $R1 $R1 & 0x10000000  ; WS_VISIBLE
  StrCmp $R1 0 done
  StrCpy $Frame.Window $R0
  System::Call 'user32::GetWindowTextW(p $R0, w .s, i ${NSIS_MAX_STRLEN})'
  Pop $Frame.Text
  Call ${UN}DrawnWidth
  System::Call '*(i, i, i, i) p.s'
  Pop $Frame.Buffer
  System::Call 'user32::GetWindowRect(p $R0, p $Frame.Buffer)'
  System::Call 'user32::MapWindowPoints(p 0, p $HWNDPARENT, p $Frame.Buffer, i 2)'
  System::Call '*$Frame.Buffer(i .R1, i .R6, i, i .R7)'  ; its left, top and bottom
  IntOp $R1 $R1 + $Frame.Width  ; where the text ends
  IntOp $R1 $R1 + 1  ; a disabled text's shadow is drawn a pixel to the right
  ${ForEach} $R2 1035 1045 + 10  ; the separator lines, of pages with and without a header
    GetDlgItem $R3 $HWNDPARENT $R2
    System::Call 'user32::GetWindowRect(p $R3, p $Frame.Buffer)'
    System::Call 'user32::MapWindowPoints(p 0, p $HWNDPARENT, p $Frame.Buffer, i 2)'
    System::Call '*$Frame.Buffer(i .R4, i .R5, i .s, i .s)'
    Pop $Frame.Width  ; right
    Pop $Frame.Temp  ; bottom
    ${If} $R4 < $R1
    ${AndIf} $R5 < $R7
    ${AndIf} $Frame.Temp > $R6
      IntOp $Frame.Width $Frame.Width - $R1
      IntOp $Frame.Temp $Frame.Temp - $R5
      System::Call 'user32::SetWindowPos(p $R3, p 0, i $R1, i $R5, i $Frame.Width, i $Frame.Temp, i 0x14)'  ; SWP_NOZORDER | SWP_NOACTIVATE
    ${EndIf}
  ${Next}
  System::Free $Frame.Buffer
done:
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; The show function of every page: its texts (WholeTexts), then the frame's buttons, path fields and
; branding.
Function ${UN}WholePage
  Push $0
  Push $1
  Call ${UN}WholeTexts
  Call ${UN}WholeButtons
  FindWindow $0 "#32770" "" $HWNDPARENT
  System::Call 'user32::GetWindow(p r0, i 5) p.r1'  ; GW_CHILD
  ${DoWhile} $1 != 0
    Push $1
    Call ${UN}PathFieldForNames
    System::Call 'user32::GetWindow(p r1, i 2) p.r1'  ; GW_HWNDNEXT
  ${Loop}
  System::Call 'kernel32::GetModuleHandleW(w "ntdll.dll") p.r0'
  System::Call 'kernel32::GetProcAddress(p r0, m "wine_get_version") p.r0'
  ${If} $0 != 0
    Call ${UN}ClearBranding
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro WholePageFunctions ""
!insertmacro WholePageFunctions "un."
