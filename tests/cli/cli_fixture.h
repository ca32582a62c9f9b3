// Helpers for tests that run pagewisp-cli on books in a fresh folder.
#ifndef PAGEWISP_TESTS_CLI_CLI_FIXTURE_H
#define PAGEWISP_TESTS_CLI_CLI_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "base/path_rules.h"
#include "tests/cli/run_process.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/built_program.h"
#include "tests/support/ebk2_builder.h"

class CliTest : public ::testing::Test {
protected:
  // Creates folder and any missing folders above it; true when it exists afterwards.
  static bool MakeDirectories(const std::string& folder) {
    std::string failedAt;
    return CreateFolders(folder, failedAt) == 0;
  }

  // folder/name, by the platform's own path rules.
  static std::string Join(const std::string& folder, std::string_view name) { return JoinPath(folder, name); }

  std::string InDir(std::string_view name) const { return Join(dir_.path(), name); }

  // Writes a book holding utf8Text in small blocks; the folder it goes into is created.
  static std::string WriteBook(const std::string& path, std::string_view utf8Text) {
    testsupport::BookSpec recipe;
    recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le(utf8Text), 16);
    WriteBookSpec(path, recipe);
    return path;
  }

  static std::string WriteBookSpec(const std::string& path, const testsupport::BookSpec& recipe) {
    MakeDirectories(path.substr(0, path.size() - FileNameOf(path).size()));
    WriteBytes(path, testsupport::BuildBook(recipe));
    return path;
  }

  // Files are reached by the C runtime's narrow-path calls, as the program reaches them, so that
  // both sides spell a Chinese name in the same code page.
  static void WriteBytes(const std::string& path, std::string_view bytes) { testsupport::WriteFile(path, bytes); }
  static std::string ReadBytes(const std::string& path) { return testsupport::ReadFile(path); }
  static bool Exists(const std::string& path) { return PathExists(path); }

  // What the default output of a book holding utf8Text is.
  static std::string Utf16Text(std::string_view utf8Text) { return testsupport::kUtf16LeBom + testsupport::Utf16Le(utf8Text); }

  static std::string Cli() { return testsupport::BuiltProgramPath(PAGEWISP_CLI_PATH); }

  testsupport::ProcessResult Run(std::vector<std::string> args, const testsupport::ProcessOptions& options = {}) const {
    args.insert(args.begin(), Cli());
    return testsupport::RunProcess(args, scratch_.path(), options);
  }

  // The lines of a message text, without their line ends.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
  // The summary is the last line of standard error.
  static std::string LastLine(const std::string& text) {
    const std::vector<std::string> lines = Lines(text);
    return lines.empty() ? std::string() : lines.back();
  }

  testsupport::TempDir dir_;

private:
  testsupport::TempDir scratch_;
};

#endif
