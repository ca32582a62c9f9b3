// Glyphs drawn where the text is laid out. A field lays its line out by the advances the font's
// metrics give each character, and places its caret and selection by them; the glyphs it then draws
// come from the font's drawing, which for a face with a hand-made bitmap cut at that size is the
// bitmap. Under Wine the two disagree for the Latin letters of WenQuanYi Zen Hei Sharp at 12 to 16
// pixels (9 points at 96 DPI): the metrics come from the outlines (Z advances 6 pixels, ':' 4), the
// drawing from the bitmaps (Z 7 pixels wide, ':' drawn at the start of its cell), so in "Z:\" the
// colon falls onto the last column of the Z and a gap follows it. The Chinese glyphs of the cut
// agree, and keep every stroke.
#ifndef PAGEWISP_UI_READABLE_LAID_OUT_GLYPHS_WIN_H
#define PAGEWISP_UI_READABLE_LAID_OUT_GLYPHS_WIN_H

#include <windows.h>

#include <string>
#include <string_view>

// The characters of text that font draws with another advance than the one its metrics lay them
// out with, each once. Empty where the font draws every glyph where it is laid out, as on Windows.
std::wstring CharactersDrawnElsewhere(HFONT font, std::wstring_view text);

// A face, made like font in all else, that draws each of characters where font lays it out: the
// same advance, and a drawing that keeps to it (the outlines of a bitmap cut's own family do).
// Characters it would draw blank where font draws ink are no part of the judgement: they are left to
// font (CharactersLeftBlank). Empty when no face does.
std::wstring FaceDrawingInPlace(HFONT font, std::wstring_view characters);

// The characters that inPlace, made by FaceDrawingInPlace, draws blank where font draws ink: drawn
// by font, a pixel off their place, they still show (the hyphen of a path).
std::wstring CharactersLeftBlank(HFONT inPlace, HFONT font, std::wstring_view characters);

#endif
