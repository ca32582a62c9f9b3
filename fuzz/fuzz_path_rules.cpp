// Arbitrary bytes through the naming rules, in code page 936 with backslashes and in the native syntax.
// The rules must never fail and must stay consistent with one another.
// Input: byte 0 picks the syntax; the rest is a folder and a name, split at the first NUL.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/path_rules.h"
#include "base/path_syntax.h"

namespace {

void Check(bool holds, const char* what, std::string_view input) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Walks text by characters of the syntax, as a reader of that code page would.
struct CharWalk {
  bool hasSeparator = false;      // a separator standing as a character of its own
  bool endsInSeparator = false;
  bool danglingLeadByte = false;  // ends in a lead byte with no byte after it
};
CharWalk Walk(std::string_view text, const PathSyntax& syntax) {
  CharWalk walk;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool lead = syntax.isLeadByte != nullptr && syntax.isLeadByte(static_cast<unsigned char>(text[i]));
    if (lead) {
      walk.endsInSeparator = false;
      if (i + 1 == text.size()) walk.danglingLeadByte = true;
      ++i;
      continue;
    }
    walk.endsInSeparator = text[i] == syntax.separator;
    walk.hasSeparator = walk.hasSeparator || walk.endsInSeparator;
  }
  return walk;
}

void CheckRules(std::string_view folder, std::string_view name, const PathSyntax& syntax, std::string_view input) {
  const std::string sep(1, syntax.separator);

  for (std::string_view path : {folder, name}) {
    const std::string fileName = FileNameOf(path, syntax);
    Check(EndsWith(path, fileName), "FileNameOf is a suffix of its input", input);
    Check(!Walk(fileName, syntax).hasSeparator, "FileNameOf holds no separator", input);
    if (!Walk(path, syntax).hasSeparator) Check(fileName == path, "FileNameOf of a bare name is the name", input);

    const std::string text = MakeTextFileName(path, syntax);
    const std::string_view folderPart = path.substr(0, path.size() - fileName.size());
    Check(EndsWith(text, ".txt"), "MakeTextFileName ends in .txt", input);
    Check(StartsWith(text, folderPart), "MakeTextFileName keeps the folder part", input);
    Check(StartsWith(path, std::string_view(text).substr(0, text.size() - 4)), "the stem is a prefix of the input", input);

    const std::string parent = ParentFolder(path, syntax);
    Check(StartsWith(path, parent), "ParentFolder is a prefix of its input", input);
    if (!parent.empty())
      Check(path.size() > parent.size() && path[parent.size()] == syntax.separator,
            "ParentFolder ends before a separator", input);
    if (!Walk(path, syntax).hasSeparator) Check(parent.empty(), "a bare name has no parent folder", input);
  }

  const std::string joined = JoinPath(folder, name, syntax);
  Check(StartsWith(joined, folder) && EndsWith(joined, name), "JoinPath keeps both parts", input);
  const std::size_t between = joined.size() - folder.size() - name.size();
  if (Walk(folder, syntax).endsInSeparator) {
    Check(between == 0, "JoinPath adds no second separator", input);
  } else {
    Check(between == 1 && joined[folder.size()] == syntax.separator, "JoinPath puts one separator between", input);
  }
  if (!Walk(folder, syntax).danglingLeadByte && !Walk(name, syntax).hasSeparator)
    Check(FileNameOf(joined, syntax) == name, "FileNameOf undoes JoinPath", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const PathSyntax syntax = (data[0] & 1) ? Cp936PathSyntax() : NativePathSyntax();
  const std::string_view rest = input.substr(1);
  const std::size_t cut = rest.find('\0');
  const std::string_view folder = rest.substr(0, cut);
  const std::string_view name = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  CheckRules(folder, name, syntax, input);
  // The native overloads are the same rules in the process's own syntax.
  if (!(data[0] & 1)) {
    Check(FileNameOf(folder) == FileNameOf(folder, syntax) && MakeTextFileName(folder) == MakeTextFileName(folder, syntax) &&
              JoinPath(folder, name) == JoinPath(folder, name, syntax),
          "native overloads agree with the native syntax", input);
  }
  return 0;
}
