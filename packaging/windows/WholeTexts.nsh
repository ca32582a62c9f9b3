; What Pagewisp's installer and uninstaller do to show their pages' Chinese texts whole under Wine;
; included by NSIS.template.in. Saved as UTF-8 with a byte-order mark, as that script is.

; Under Wine, a fresh prefix draws these pages' MS Shell Dlg with the outline cut of WenQuanYi Zen Hei,
; which at 9 points loses strokes (将引导, 请先, 避免; 。 turns into two dots); its bitmap cut, made by hand
; for those sizes, keeps every one. Each page's texts get that cut at their own size and weight there.
; Windows' Chinese faces keep every stroke, and there nothing changes. Nothing is written anywhere.
!define WHOLE_FACE "WenQuanYi Zen Hei Sharp"

; Where a line of the pages' texts may end: after spaces, beside a Chinese character, never before a
; closing mark or after an opening one (the program's own line breaking keeps to the same).
!define CLOSING_MARKS "，。！？、；：）」』”’》〉】〕］｝…%,.;:!?)]}"
!define OPENING_MARKS "（「『“‘《〈【〔［｛([{"
Var Wrap.Window
Var Wrap.Text
Var Wrap.Room
Var Wrap.Dc
Var Wrap.Font
Var Wrap.Metrics
Var Wrap.Identity
Var Wrap.Length
Var Wrap.At
Var Wrap.Char
Var Wrap.Before
Var Wrap.Width
Var Wrap.Lines
Var Wrap.LineWidth
Var Wrap.Spaces
Var Wrap.SpacesWidth
Var Wrap.Piece
Var Wrap.PieceWidth
Var Wrap.Prefix
Var Wrap.Temp

; The functions that show the pages' texts whole, once for the installer and once, named un., for
; the uninstaller, whose pages are drawn alike.
!macro WholeTextFunctions UN
; $R9: the face to give the texts, empty where they are to stay as they are.
Function ${UN}FindWholeFace
  StrCpy $R9 ""
  System::Call 'kernel32::GetModuleHandleW(w "ntdll.dll") p.r0'
  System::Call 'kernel32::GetProcAddress(p r0, m "wine_get_version") p.r1'
  StrCmp $1 0 done
  ; A face that is not there is replaced by another, whose name GetTextFace then gives.
  System::Call 'gdi32::CreateFontW(i -12, i 0, i 0, i 0, i 400, i 0, i 0, i 0, i 1, i 0, i 0, i 0, i 0, w "${WHOLE_FACE}") p.r0'
  System::Call 'gdi32::CreateCompatibleDC(p 0) p.r1'
  System::Call 'gdi32::SelectObject(p r1, p r0) p.r2'
  System::Call 'gdi32::GetTextFaceW(p r1, i 64, w .r3)'
  System::Call 'gdi32::SelectObject(p r1, p r2)'
  System::Call 'gdi32::DeleteDC(p r1)'
  System::Call 'gdi32::DeleteObject(p r0)'
  StrCmp $3 "${WHOLE_FACE}" 0 done
  StrCpy $R9 "${WHOLE_FACE}"
done:
FunctionEnd

; The window on the stack gets the face at the size and weight of its own font. The fonts live as
; long as the installer.
Function ${UN}GiveWholeFace
  Exch $0
  Push $1
  Push $2
  Push $3
  SendMessage $0 ${WM_GETFONT} 0 0 $1
  StrCmp $1 0 done
  System::Call '*(&i92) p.r2'
  System::Call 'gdi32::GetObjectW(p r1, i 92, p r2)'
  System::Call '*$2(i .r1, i, i, i, i .r3)'
  System::Free $2
  System::Call 'gdi32::CreateFontW(i r1, i 0, i 0, i 0, i r3, i 0, i 0, i 0, i 1, i 0, i 0, i 0, i 0, w "$R9") p.r2'
  SendMessage $0 ${WM_SETFONT} $2 1
done:
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; A text control lays its lines out by the advances of its font's metrics, but draws each glyph with the
; advance of the glyph it draws. The bitmap cut's Latin letters are drawn a pixel wider than the metrics
; say, so a line the control found to fit runs past its right edge, and the last characters are cut
; (请点击 [浏 on the folder page). The text control on the stack gets its text broken into lines by the
; drawn advances, so each fits where it is drawn; the control then finds nothing more to break.
Function ${UN}WrapWhereDrawn
  Pop $Wrap.Window
  System::Call 'user32::GetClassNameW(p $Wrap.Window, w .s, i 32)'
  Pop $Wrap.Temp
  StrCmp $Wrap.Temp "Static" 0 done
  System::Call 'user32::GetWindowTextLengthW(p $Wrap.Window) i.s'
  Pop $Wrap.Length
  IntCmp $Wrap.Length 0 done done
  IntOp $Wrap.Temp $Wrap.Length + 1
  IntOp $Wrap.Temp $Wrap.Temp * 2
  System::Alloc $Wrap.Temp
  Pop $Wrap.Text
  IntOp $Wrap.Temp $Wrap.Length + 1
  System::Call 'user32::GetWindowTextW(p $Wrap.Window, p $Wrap.Text, i $Wrap.Temp)'
  System::Call '*(i, i, i, i) p.s'
  Pop $Wrap.Temp
  System::Call 'user32::GetClientRect(p $Wrap.Window, p $Wrap.Temp)'
  System::Call '*$Wrap.Temp(i, i, i .s, i)'
  Pop $Wrap.Room
  System::Free $Wrap.Temp
  ; An ampersand marks the next letter's underline and takes no room, unless the control shows it.
  System::Call 'user32::GetWindowLongW(p $Wrap.Window, i -16) i.s'  ; GWL_STYLE
  Pop $Wrap.Prefix
  IntOp $Wrap.Prefix $Wrap.Prefix & 0x80  ; SS_NOPREFIX
  SendMessage $Wrap.Window ${WM_GETFONT} 0 0 $Wrap.Font
  System::Call 'user32::GetDC(p $Wrap.Window) p.s'
  Pop $Wrap.Dc
  System::Call 'gdi32::SelectObject(p $Wrap.Dc, p $Wrap.Font) p.s'
  Pop $Wrap.Font  ; the one to select again
  System::Call '*(i 0x10000, i 0, i 0, i 0x10000) p.s'
  Pop $Wrap.Identity
  System::Call '*(&i20) p.s'
  Pop $Wrap.Metrics
  StrCpy $Wrap.Lines ""
  StrCpy $Wrap.LineWidth 0
  StrCpy $Wrap.Spaces ""
  StrCpy $Wrap.SpacesWidth 0
  StrCpy $Wrap.Piece ""
  StrCpy $Wrap.PieceWidth 0
  StrCpy $Wrap.Before 0
  StrCpy $Wrap.At 0
  loop:
    IntCmp $Wrap.At $Wrap.Length end 0 end
    IntOp $Wrap.Temp $Wrap.At * 2
    IntOp $Wrap.Temp $Wrap.Text + $Wrap.Temp
    System::Call '*$Wrap.Temp(&i2 .s)'
    Pop $Wrap.Char
    IntOp $Wrap.Char $Wrap.Char & 0xFFFF
    IntOp $Wrap.At $Wrap.At + 1
    ; The advance the glyph is drawn with: that of the monochrome glyph, which is the bitmap cut's.
    StrCpy $Wrap.Width 0
    ${If} $Wrap.Char != 38
    ${OrIf} $Wrap.Prefix != 0
      System::Call 'gdi32::GetGlyphOutlineW(p $Wrap.Dc, i $Wrap.Char, i 1, p $Wrap.Metrics, i 0, p 0, p $Wrap.Identity) i.s'
      Pop $Wrap.Temp
      ${If} $Wrap.Temp != -1
        System::Call '*$Wrap.Metrics(i, i, i, i, &i2 .s)'
        Pop $Wrap.Width
      ${EndIf}
    ${EndIf}
    IntFmt $Wrap.Temp "%c" $Wrap.Char
    ${If} $Wrap.Char == 10
    ${OrIf} $Wrap.Char == 13
      StrCpy $Wrap.Lines "$Wrap.Lines$Wrap.Spaces$Wrap.Piece$Wrap.Temp"
      StrCpy $Wrap.LineWidth 0
      StrCpy $Wrap.Spaces ""
      StrCpy $Wrap.SpacesWidth 0
      StrCpy $Wrap.Piece ""
      StrCpy $Wrap.PieceWidth 0
    ${ElseIf} $Wrap.Char == 32
      Call ${UN}WrapTakePiece
      StrCpy $Wrap.Spaces "$Wrap.Spaces "
      IntOp $Wrap.SpacesWidth $Wrap.SpacesWidth + $Wrap.Width
    ${Else}
      Call ${UN}WrapMayBreak
      Pop $Wrap.Temp
      ${If} $Wrap.Temp == 1
        Call ${UN}WrapTakePiece
      ${EndIf}
      IntOp $Wrap.Temp $Wrap.LineWidth + $Wrap.SpacesWidth
      IntOp $Wrap.Temp $Wrap.Temp + $Wrap.PieceWidth
      IntOp $Wrap.Temp $Wrap.Temp + $Wrap.Width
      ${If} $Wrap.Temp > $Wrap.Room
      ${AndIf} $Wrap.LineWidth > 0
        ; The spaces at the break go.
        StrCpy $Wrap.Lines "$Wrap.Lines$\r$\n"
        StrCpy $Wrap.LineWidth 0
        StrCpy $Wrap.Spaces ""
        StrCpy $Wrap.SpacesWidth 0
      ${EndIf}
      IntFmt $Wrap.Temp "%c" $Wrap.Char
      StrCpy $Wrap.Piece "$Wrap.Piece$Wrap.Temp"
      IntOp $Wrap.PieceWidth $Wrap.PieceWidth + $Wrap.Width
    ${EndIf}
    ${If} $Wrap.Char != 38
      StrCpy $Wrap.Before $Wrap.Char
    ${EndIf}
    Goto loop
  end:
  StrCpy $Wrap.Lines "$Wrap.Lines$Wrap.Spaces$Wrap.Piece"
  System::Call 'gdi32::SelectObject(p $Wrap.Dc, p $Wrap.Font)'
  System::Call 'user32::ReleaseDC(p $Wrap.Window, p $Wrap.Dc)'
  System::Free $Wrap.Metrics
  System::Free $Wrap.Identity
  System::Call 'user32::GetWindowTextW(p $Wrap.Window, w .s, i ${NSIS_MAX_STRLEN})'
  Pop $Wrap.Temp
  System::Free $Wrap.Text
  StrCmp $Wrap.Temp $Wrap.Lines done
  SendMessage $Wrap.Window ${WM_SETTEXT} 0 "STR:$Wrap.Lines"
done:
FunctionEnd

; The piece since the last place a line may end stays on the line, after the spaces before it.
Function ${UN}WrapTakePiece
  StrCmp $Wrap.Piece "" done
  StrCpy $Wrap.Lines "$Wrap.Lines$Wrap.Spaces$Wrap.Piece"
  IntOp $Wrap.LineWidth $Wrap.LineWidth + $Wrap.SpacesWidth
  IntOp $Wrap.LineWidth $Wrap.LineWidth + $Wrap.PieceWidth
  StrCpy $Wrap.Spaces ""
  StrCpy $Wrap.SpacesWidth 0
  StrCpy $Wrap.Piece ""
  StrCpy $Wrap.PieceWidth 0
done:
FunctionEnd

; 1 on the stack when a line may end between $Wrap.Before and $Wrap.Char, else 0.
Function ${UN}WrapMayBreak
  Push $0
  StrCpy $0 0
  System::Call 'shlwapi::StrChrW(w "${CLOSING_MARKS}", i $Wrap.Char) p.s'
  Exch $1
  ${If} $1 == 0
    System::Call 'shlwapi::StrChrW(w "${OPENING_MARKS}", i $Wrap.Before) p.r1'
    ${If} $1 == 0
    ${AndIf} $Wrap.Before != 0
      ${If} $Wrap.Before == 32
      ${OrIf} $Wrap.Before >= 0x2E80
      ${OrIf} $Wrap.Char >= 0x2E80
        StrCpy $0 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

; A check box draws its focus rectangle around its text as its font's metrics lay it out, but the
; bitmap cut draws its Latin letters a pixel wider, so the rectangle ran through the last ")" of the
; finish page's box. The check box on the stack gets blanks behind its text, which show as nothing,
; until the laid-out text is as wide as its glyphs are drawn.
Function ${UN}RoomForDrawnText
  Pop $Wrap.Window
  System::Call 'user32::GetClassNameW(p $Wrap.Window, w .s, i 32)'
  Pop $Wrap.Temp
  StrCmp $Wrap.Temp "Button" 0 done
  System::Call 'user32::GetWindowLongW(p $Wrap.Window, i -16) i.s'  ; GWL_STYLE
  Pop $Wrap.Temp
  IntOp $Wrap.Temp $Wrap.Temp & 0xF  ; BS_TYPEMASK
  ${IfNot} $Wrap.Temp = 2  ; BS_CHECKBOX
  ${AndIfNot} $Wrap.Temp = 3  ; BS_AUTOCHECKBOX
    Goto done
  ${EndIf}
  System::Call 'user32::GetWindowTextW(p $Wrap.Window, w .s, i ${NSIS_MAX_STRLEN})'
  Pop $Wrap.Lines
  StrLen $Wrap.Length $Wrap.Lines
  IntCmp $Wrap.Length 0 done done
  IntOp $Wrap.Temp $Wrap.Length + 1
  IntOp $Wrap.Temp $Wrap.Temp * 2
  System::Alloc $Wrap.Temp
  Pop $Wrap.Text
  IntOp $Wrap.Temp $Wrap.Length + 1
  System::Call 'user32::GetWindowTextW(p $Wrap.Window, p $Wrap.Text, i $Wrap.Temp)'
  SendMessage $Wrap.Window ${WM_GETFONT} 0 0 $Wrap.Font
  System::Call 'user32::GetDC(p $Wrap.Window) p.s'
  Pop $Wrap.Dc
  System::Call 'gdi32::SelectObject(p $Wrap.Dc, p $Wrap.Font) p.s'
  Pop $Wrap.Font  ; the one to select again
  System::Call '*(i 0x10000, i 0, i 0, i 0x10000) p.s'
  Pop $Wrap.Identity
  System::Call '*(&i20) p.s'
  Pop $Wrap.Metrics
  ; The width its glyphs are drawn with; an ampersand marks the next letter's underline.
  StrCpy $Wrap.LineWidth 0
  StrCpy $Wrap.At 0
  loop:
    IntCmp $Wrap.At $Wrap.Length measured 0 measured
    IntOp $Wrap.Temp $Wrap.At * 2
    IntOp $Wrap.Temp $Wrap.Text + $Wrap.Temp
    System::Call '*$Wrap.Temp(&i2 .s)'
    Pop $Wrap.Char
    IntOp $Wrap.Char $Wrap.Char & 0xFFFF
    IntOp $Wrap.At $Wrap.At + 1
    IntCmp $Wrap.Char 38 loop
    System::Call 'gdi32::GetGlyphOutlineW(p $Wrap.Dc, i $Wrap.Char, i 1, p $Wrap.Metrics, i 0, p 0, p $Wrap.Identity) i.s'
    Pop $Wrap.Temp
    ${If} $Wrap.Temp != -1
      System::Call '*$Wrap.Metrics(i, i, i, i, &i2 .s)'
      Pop $Wrap.Temp
      IntOp $Wrap.LineWidth $Wrap.LineWidth + $Wrap.Temp
    ${EndIf}
    Goto loop
  measured:
  StrCpy $Wrap.Spaces ""
  widen:
    System::Call '*(i 0, i 0, i 0, i 0) p.s'
    Pop $Wrap.Temp
    System::Call 'user32::DrawTextW(p $Wrap.Dc, w "$Wrap.Lines$Wrap.Spaces", i -1, p $Wrap.Temp, i 0x420)'  ; DT_CALCRECT | DT_SINGLELINE
    System::Call '*$Wrap.Temp(i, i, i .s, i)'
    Pop $Wrap.Width
    System::Free $Wrap.Temp
    StrLen $Wrap.Temp $Wrap.Spaces
    ${If} $Wrap.Width < $Wrap.LineWidth
    ${AndIf} $Wrap.Temp < 16
      StrCpy $Wrap.Spaces "$Wrap.Spaces "
      Goto widen
    ${EndIf}
  System::Call 'gdi32::SelectObject(p $Wrap.Dc, p $Wrap.Font)'
  System::Call 'user32::ReleaseDC(p $Wrap.Window, p $Wrap.Dc)'
  System::Free $Wrap.Metrics
  System::Free $Wrap.Identity
  System::Free $Wrap.Text
  StrCmp $Wrap.Spaces "" done
  SendMessage $Wrap.Window ${WM_SETTEXT} 0 "STR:$Wrap.Lines$Wrap.Spaces"
done:
FunctionEnd

; Every text of the installer's window and of the page shown in it.
Function ${UN}WholeTexts
  Push $R9
  Push $0
  Push $1
  Call ${UN}FindWholeFace
  StrCmp $R9 "" done
  System::Call 'user32::GetWindow(p $HWNDPARENT, i 5) p.r0'  ; GW_CHILD
  loop:
    StrCmp $0 0 done
    Push $0
    Call ${UN}GiveWholeFace
    Push $0
    Call ${UN}WrapWhereDrawn
    System::Call 'user32::GetWindow(p r0, i 5) p.r1'
    inner:
      StrCmp $1 0 next
      Push $1
      Call ${UN}GiveWholeFace
      Push $1
      Call ${UN}WrapWhereDrawn
      Push $1
      Call ${UN}RoomForDrawnText
      System::Call 'user32::GetWindow(p r1, i 2) p.r1'  ; GW_HWNDNEXT
      Goto inner
    next:
    System::Call 'user32::GetWindow(p r0, i 2) p.r0'
    Goto loop
done:
  Pop $1
  Pop $0
  Pop $R9
FunctionEnd
!macroend
!insertmacro WholeTextFunctions ""
!insertmacro WholeTextFunctions "un."
