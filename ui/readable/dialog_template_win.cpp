/*
 * Decides whether a dialog resource needs another face and, if so, builds a copy of its template
 * that names one. ReadableDialogTemplate drives the work: DialogResource finds the bytes,
 * ReadDialogTemplate walks them with a Reader, the font they ask for is tried on the joined texts,
 * and TemplateWithFace splices in the new face. The splice uses byte offsets noted while reading,
 * so the bytes and the DialogTemplate handed to it must belong together. An empty vector means
 * that no replacement was made.
 */
#include "ui/readable/dialog_template_win.h"

#include <algorithm>
#include <cstring>

#include "ui/readable/gdi_win.h"
#include "ui/readable/readable_font_win.h"
#include "ui/readable/readable_win.h"

namespace {

// A little-endian reader over a template that fails, once and for good, at the first read past the end.
class Reader {
public:
  explicit Reader(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

  std::uint16_t Word() {
    std::uint16_t value = 0;
    if (Take(2)) std::memcpy(&value, m_bytes.data() + m_at - 2, 2);
    return value;
  }
  std::uint32_t Dword() {
    // Read in a statement of its own, because the operands of | have no fixed order and the low
    // word must come first.
    const std::uint32_t low = Word();
    return low | (static_cast<std::uint32_t>(Word()) << 16);
  }
  std::uint16_t PeekWord() const {
    std::uint16_t value = 0;
    if (m_ok && m_bytes.size() - m_at >= 2) std::memcpy(&value, m_bytes.data() + m_at, 2);
    return value;
  }
  std::uint8_t Byte() { return Take(1) ? m_bytes[m_at - 1] : 0; }
  void Skip(std::size_t count) { Take(count); }
  std::wstring String() {
    std::wstring text;
    for (std::uint16_t c = Word(); m_ok && c != 0; c = Word()) text.push_back(static_cast<wchar_t>(c));
    return text;
  }
  // Empty for none, "#N" for an ordinal, else the text.
  std::wstring NameOrOrdinal() {
    const std::uint16_t first = Word();
    if (first == 0) return {};
    if (first == 0xFFFF) return L"#" + std::to_wstring(Word());
    return static_cast<wchar_t>(first) + String();
  }
  // Items start on 4-byte boundaries; the padding may be missing after the last one only.
  void AlignTo4() { m_at = std::min(m_bytes.size(), (m_at + 3) & ~std::size_t{3}); }
  std::size_t At() const { return m_at; }
  bool Ok() const { return m_ok; }

private:
  bool Take(std::size_t count) {
    // m_at never passes the size, so the subtraction cannot wrap, while m_at + count could.
    if (!m_ok || count > m_bytes.size() - m_at) {
      m_ok = false;
      return false;
    }
    m_at += count;
    return true;
  }
  std::span<const unsigned char> m_bytes;
  std::size_t m_at = 0;
  bool m_ok = true;
};

void ReadPlace(Reader& in, short& x, short& y, short& cx, short& cy) {
  x = static_cast<short>(in.Word()), y = static_cast<short>(in.Word());
  cx = static_cast<short>(in.Word()), cy = static_cast<short>(in.Word());
}

}  // namespace

std::optional<DialogTemplate> ReadDialogTemplate(std::span<const unsigned char> bytes) {
  Reader in(bytes);
  DialogTemplate t;
  const std::uint16_t first = in.Word(), second = in.Word();
  // An extended template opens with the words 1 and 0xFFFF; in a plain one the two words are the
  // halves of the style, so 0x00C0 and 0x80C8 give 0x80C800C0.
  t.extended = first == 1 && second == 0xFFFF;
  if (t.extended) {
    in.Skip(4);  // help id
    t.exStyle = in.Dword();
    t.style = in.Dword();
  } else {
    t.style = static_cast<std::uint32_t>(first) | (static_cast<std::uint32_t>(second) << 16);
    t.exStyle = in.Dword();
  }
  const std::uint16_t count = in.Word();
  ReadPlace(in, t.x, t.y, t.cx, t.cy);
  t.menu = in.NameOrOrdinal();
  t.windowClass = in.NameOrOrdinal();
  t.title = in.String();
  if (t.style & DS_SETFONT) {
    t.pointSize = in.Word();
    if (t.extended) {
      t.weight = in.Word();
      t.italic = in.Byte();
      t.charset = in.Byte();
    }
    t.faceOffset = in.At();
    t.face = in.String();
  }
  in.AlignTo4();
  t.itemsOffset = in.At();
  // Checking Ok() here stops a large count in a truncated template from adding blank items.
  for (std::uint16_t i = 0; i < count && in.Ok(); ++i) {
    in.AlignTo4();
    DialogItem item;
    if (t.extended) {
      in.Skip(4);  // help id
      item.exStyle = in.Dword();
      item.style = in.Dword();
    } else {
      item.style = in.Dword();
      item.exStyle = in.Dword();
    }
    ReadPlace(in, item.x, item.y, item.cx, item.cy);
    // The plain form's 16-bit id is sign-extended, so 0xFFFF becomes -1, just as 0xFFFFFFFF does
    // in the extended form.
    item.id = t.extended ? static_cast<int>(in.Dword()) : static_cast<short>(in.Word());
    item.windowClass = in.NameOrOrdinal();
    // Peeked before the title is consumed, since afterwards ordinal 5 and the literal text "#5"
    // look the same.
    item.titleIsOrdinal = in.PeekWord() == 0xFFFF;
    item.title = in.NameOrOrdinal();
    in.Skip(in.Word());  // creation data
    t.items.push_back(std::move(item));
  }
  // One check at the end is enough: after a failed read every later one yields zero and the
  // failure sticks.
  if (!in.Ok()) return std::nullopt;
  return t;
}

std::wstring TemplateTexts(const DialogTemplate& read) {
  // Joined without separators, as the result only tells which characters a font must draw.
  std::wstring texts = read.title;
  for (const DialogItem& item : read.items)
    if (!item.titleIsOrdinal) texts += item.title;
  return texts;
}

std::vector<DWORD> TemplateWithFace(std::span<const unsigned char> bytes, const DialogTemplate& read,
                                    const std::wstring& face) {
  if (!(read.style & DS_SETFONT) || read.faceOffset == 0 || read.itemsOffset > bytes.size()) return {};
  // Header up to the face, the new face, then the items as they were.
  std::vector<unsigned char> made(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(read.faceOffset));
  const auto* faceBytes = reinterpret_cast<const unsigned char*>(face.c_str());
  made.insert(made.end(), faceBytes, faceBytes + (face.size() + 1) * sizeof(wchar_t));
  // With 26 bytes before it, a five-letter face takes 12 more and ends at 38, so two zero bytes
  // bring the items to 40.
  made.resize((made.size() + 3) & ~std::size_t{3}, 0);
  made.insert(made.end(), bytes.begin() + static_cast<std::ptrdiff_t>(read.itemsOffset), bytes.end());
  std::vector<DWORD> result((made.size() + 3) / 4, 0);
  std::memcpy(result.data(), made.data(), made.size());
  return result;
}

std::span<const unsigned char> DialogResource(HINSTANCE module, UINT templateId) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));  // RT_DIALOG
  if (!found) return {};
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
  if (!data) return {};
  // The span points into the module's own resource data, so it holds only while the module stays
  // loaded.
  return {data, SizeofResource(module, found)};
}

std::vector<DWORD> ReadableDialogTemplate(HINSTANCE module, UINT templateId) {
  const std::span<const unsigned char> bytes = DialogResource(module, templateId);
  // A missing resource gives an empty span, whose first read fails, so it ends as nullopt too.
  const std::optional<DialogTemplate> read = ReadDialogTemplate(bytes);
  if (!read || !(read->style & DS_SETFONT) || read->pointSize == 0x7FFF) return {};

  // The font the dialog manager makes from the template.
  LOGFONTW asked{};
  // Negative asks for character height rather than cell height: 9 points at 96 pixels per inch
  // give -12.
  asked.lfHeight = -MulDiv(read->pointSize, ScreenDpi(), 72);
  asked.lfWeight = read->weight;
  asked.lfItalic = static_cast<BYTE>(read->italic);
  asked.lfCharSet = static_cast<BYTE>(read->charset);
  SetFace(asked, read->face);
  const std::wstring texts = TemplateTexts(*read);
  {
    OwnedFont made(asked);
    if (!made.Get() || FontDrawsWhole(made.Get(), texts)) return {};
  }
  const std::wstring readable = FaceDrawingWhole(asked, texts);
  // Face names are compared without regard to case; getting the same face back would only rebuild
  // the same template.
  if (readable.empty() || _wcsicmp(readable.c_str(), read->face.c_str()) == 0) return {};
  return TemplateWithFace(bytes, *read, readable);
}
