// Owners of the GDI objects that the font code makes for a moment: a memory device context to
// measure and draw in, and a font.
#ifndef PAGEWISP_UI_READABLE_GDI_WIN_H
#define PAGEWISP_UI_READABLE_GDI_WIN_H

#include <windows.h>

#include <utility>

class MemoryDc {
public:
  MemoryDc() : m_dc(CreateCompatibleDC(nullptr)) {}
  ~MemoryDc() {
    if (m_dc) DeleteDC(m_dc);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC Get() const { return m_dc; }

private:
  HDC m_dc;
};

class OwnedFont {
public:
  explicit OwnedFont(const LOGFONTW& font) : m_font(CreateFontIndirectW(&font)) {}
  explicit OwnedFont(HFONT font) : m_font(font) {}  // takes it over
  ~OwnedFont() {
    if (m_font) DeleteObject(m_font);
  }
  OwnedFont(const OwnedFont&) = delete;
  OwnedFont& operator=(const OwnedFont&) = delete;
  HFONT Get() const { return m_font; }
  HFONT Release() { return std::exchange(m_font, nullptr); }

private:
  HFONT m_font;
};

#endif
