// Dialog templates as the resource compiler writes them (DLGTEMPLATE and DLGTEMPLATEEX, with their
// items): read into plain values, and written again with another face, so that a dialog whose
// face cannot show its texts can be made with one that can.
#ifndef PAGEWISP_UI_READABLE_DIALOG_TEMPLATE_WIN_H
#define PAGEWISP_UI_READABLE_DIALOG_TEMPLATE_WIN_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct DialogItem {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::wstring windowClass;  // a name, or "#N" for the ordinal N
  std::wstring title;        // a text, or "#N" for the ordinal N (an icon's resource)
  bool titleIsOrdinal = false;
};

struct DialogTemplate {
  bool extended = false;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::wstring menu, windowClass;  // "#N" for ordinals, empty when none
  std::wstring title;
  // The font, when the style holds DS_SETFONT; pointSize 0x7FFF asks for the message font.
  int pointSize = 0, weight = 0, italic = 0, charset = 0;
  std::wstring face;
  std::vector<DialogItem> items;
  // Where the face starts and where the first item starts, in bytes from the template's start.
  std::size_t faceOffset = 0, itemsOffset = 0;
};

// The template in bytes; nullopt when it is cut short or malformed. Nothing is read outside bytes.
std::optional<DialogTemplate> ReadDialogTemplate(std::span<const unsigned char> bytes);

// Every text the template shows: its title and its items' texts (ordinals aside).
std::wstring TemplateTexts(const DialogTemplate& read);

// bytes, read as read, with face in place of its face; DWORD-aligned, for the ...Indirect calls.
// Every item keeps its alignment, since the face's end and the items' start are both padded to 4.
// Empty when the template names no font.
std::vector<DWORD> TemplateWithFace(std::span<const unsigned char> bytes, const DialogTemplate& read,
                                    const std::wstring& face);

// The template templateId of module (a RT_DIALOG resource), or an empty span when there is none.
std::span<const unsigned char> DialogResource(HINSTANCE module, UINT templateId);

#endif
