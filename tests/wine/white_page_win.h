// A white page in memory to draw black text on and read back pixel by pixel, for the tests that
// judge glyphs by their ink.
#ifndef PAGEWISP_TESTS_WINE_WHITE_PAGE_WIN_H
#define PAGEWISP_TESTS_WINE_WHITE_PAGE_WIN_H

#include <windows.h>

#include <cstddef>

// width x height pixels in a memory device context, with font selected.
class WhitePage {
public:
  WhitePage(HFONT font, int width, int height) : m_dc(CreateCompatibleDC(nullptr)), m_width(width), m_height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_oldBitmap = SelectObject(m_dc, m_bitmap);
    m_oldFont = SelectObject(m_dc, font);
    RECT all{0, 0, width, height};
    FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(m_dc, RGB(0, 0, 0));
    SetBkMode(m_dc, TRANSPARENT);
  }
  ~WhitePage() {
    SelectObject(m_dc, m_oldFont);
    SelectObject(m_dc, m_oldBitmap);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
  }
  WhitePage(const WhitePage&) = delete;
  WhitePage& operator=(const WhitePage&) = delete;

  HDC Dc() const { return m_dc; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // 0 for white, 1 for black; call after drawing (and GdiFlush).
  double Darkness(int x, int y) const {
    const unsigned char* pixel =
        static_cast<const unsigned char*>(m_bits) + (static_cast<std::size_t>(y) * m_width + x) * 4;
    return (3 * 255 - pixel[0] - pixel[1] - pixel[2]) / (3 * 255.0);
  }

private:
  HDC m_dc;
  int m_width;
  int m_height;
  void* m_bits = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  HGDIOBJ m_oldFont = nullptr;
};

#endif
