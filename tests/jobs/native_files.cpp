/*
 * Gives the job tests their file access and their test data. Reading, writing and existence checks
 * go straight to testsupport, while folders are made by the platform's own call. BookOf and
 * TextFileOf start from the same UTF-8 text, so one yields a job's input and the other the bytes
 * to expect from it.
 */
#include "tests/jobs/native_files.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "base/text_encoding.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace nativefiles {

#ifdef _WIN32
const char kSeparator = '\\';
#else
const char kSeparator = '/';
#endif

void Write(const std::string& path, std::string_view bytes) { testsupport::WriteFile(path, bytes); }

std::string Read(const std::string& path) { return testsupport::ReadFile(path); }

bool Exists(const std::string& path) { return testsupport::FileExists(path); }

void MakeFolder(const std::string& path) {
#ifdef _WIN32
  const bool made = CreateDirectoryA(path.c_str(), nullptr) != FALSE;
#else
  const bool made = mkdir(path.c_str(), 0755) == 0;
#endif
  // Both calls also fail when the folder already exists, and neither creates missing parents.
  if (!made) throw std::runtime_error("cannot make folder " + path);
}

bool CodePageSpellsChinese() {
  const std::string_view names = "书库淺";
  return AnsiToUtf8(Utf8ToAnsi(names)) == names;
}

std::string BookOf(std::string_view utf8Text) {
  testsupport::BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le(utf8Text));
  return testsupport::BuildBook(recipe);
}

std::string TextFileOf(std::string_view utf8Text) { return testsupport::kUtf16LeBom + testsupport::Utf16Le(utf8Text); }

}  // namespace nativefiles
