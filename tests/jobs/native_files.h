// File helpers that pass paths to the file layer as the jobs do: byte strings in the process's code page.
// (std::filesystem would re-encode them on Windows.)
#ifndef PAGEWISP_TESTS_JOBS_NATIVE_FILES_H
#define PAGEWISP_TESTS_JOBS_NATIVE_FILES_H

#include <string>
#include <string_view>

namespace nativefiles {

extern const char kSeparator;

void Write(const std::string& path, std::string_view bytes);
std::string Read(const std::string& path);  // throws std::runtime_error when missing
bool Exists(const std::string& path);
void MakeFolder(const std::string& path);

// Whether the process's code page can spell the Chinese names the tests use.
bool CodePageSpellsChinese();

// A valid book holding text (UTF-8), as the converter should turn it into: FF FE and UTF-16LE.
std::string BookOf(std::string_view utf8Text);
std::string TextFileOf(std::string_view utf8Text);

}  // namespace nativefiles

#endif
