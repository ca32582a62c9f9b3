#include "base/path_rules.h"

#include "base/path_syntax.h"

namespace {

constexpr std::string_view kTextSuffix = ".txt";
constexpr std::string_view::size_type kNone = std::string_view::npos;

// Position of the last character equal to the single byte `wanted`. Whole characters are compared,
// so the trailing byte of a double-byte character never matches even when it equals `wanted`.
std::string_view::size_type FindLastChar(std::string_view text, char wanted, const PathSyntax& syntax) {
  // Without double-byte characters every byte is a character: searched from the end, as a run over many
  // books asks this of every path several times.
  if (syntax.isLeadByte == nullptr) return text.rfind(wanted);
  std::string_view::size_type found = kNone;
  for (std::string_view::size_type i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (syntax.isLeadByte != nullptr && syntax.isLeadByte(byte)) {
      ++i;  // skip the trailing byte; a lead byte at the very end stands alone
      continue;
    }
    if (text[i] == wanted) found = i;
  }
  return found;
}

bool IsCp936LeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

}  // namespace

PathSyntax Cp936PathSyntax() { return PathSyntax{'\\', &IsCp936LeadByte}; }

std::string FileNameOf(std::string_view path, const PathSyntax& syntax) {
  const auto separator = FindLastChar(path, syntax.separator, syntax);
  if (separator == kNone) return std::string(path);
  return std::string(path.substr(separator + 1));
}

std::string_view::size_type ExtensionDot(std::string_view path, const PathSyntax& syntax) {
  const auto dot = FindLastChar(path, '.', syntax);
  const auto separator = FindLastChar(path, syntax.separator, syntax);
  return dot != kNone && (separator == kNone || dot > separator) ? dot : kNone;
}

std::string MakeTextFileName(std::string_view path, const PathSyntax& syntax) {
  // A name without a dot keeps all of itself.
  std::string result(path.substr(0, ExtensionDot(path, syntax)));
  result += kTextSuffix;
  return result;
}

std::string JoinPath(std::string_view folder, std::string_view name, const PathSyntax& syntax) {
  std::string result(folder);
  const auto separator = FindLastChar(folder, syntax.separator, syntax);
  const bool endsInSeparator = !folder.empty() && separator == folder.size() - 1;
  if (!endsInSeparator) result += syntax.separator;
  result += name;
  return result;
}

std::string ParentFolder(std::string_view path, const PathSyntax& syntax) {
  std::string_view folder = path;
  while (!folder.empty() && FileNameOf(folder, syntax).empty()) folder.remove_suffix(1);
  const std::size_t nameLength = FileNameOf(folder, syntax).size();
  if (nameLength >= folder.size()) return {};
  // FileNameOf stops at a separator of one byte, so the byte before the name is that separator.
  return std::string(folder.substr(0, folder.size() - nameLength - 1));
}

std::string FileNameOf(std::string_view path) { return FileNameOf(path, NativePathSyntax()); }

std::string MakeTextFileName(std::string_view path) { return MakeTextFileName(path, NativePathSyntax()); }

std::string JoinPath(std::string_view folder, std::string_view name) {
  return JoinPath(folder, name, NativePathSyntax());
}

std::string FlatTextTarget(std::string_view folder, std::string_view book) {
  return JoinPath(folder, MakeTextFileName(FileNameOf(book)));
}

std::string ParentFolder(std::string_view path) { return ParentFolder(path, NativePathSyntax()); }
