// A run of pagewisp-cli.exe ended outright (TerminateProcess: no control handler runs) over many books
// in many folders: every temporary file, of the texts under way and of those that replace a file,
// vanished with the process, and every text in place is whole.
#include "tests/cli/cli_fixture.h"
#include "jobs/temporary_target.h"

#ifdef _WIN32

#include <windows.h>

#include "base/folder_enumeration.h"
#include "tests/cli/large_book.h"
#include "tests/cli/linked_library.h"
#include "tests/support/killable_process_win.h"

namespace {

struct Seen {
  std::size_t texts = 0;
  std::size_t temporary = 0;
};

Seen Look(const std::vector<std::string>& folders) {
  Seen seen;
  for (const std::string& folder : folders) {
    FolderEnumeration listing(folder);
    for (FolderEntry entry; listing.Next(entry);) {
      if (HasTemporaryNameForm(entry.name)) ++seen.temporary;
      if (entry.name.ends_with(".txt")) ++seen.texts;
    }
  }
  return seen;
}

TEST_F(CliTest, TerminatedRunLeavesNoTemporaryFileAndOnlyWholeTexts) {
  const LargeBook large = LargeBookOf(2 * 1024 * 1024);
  const std::string& utf16 = large.utf16;
  const std::string book = WriteBookSpec(InDir("big.ebk"), large.recipe);
  const std::vector<std::string> folders = LinkedLibrary(InDir("lib"), book);
  ASSERT_FALSE(folders.empty()) << "the library of links could not be made, error " << GetLastError();
  // An older text in each folder, which the run's text replaces by a rename: its temporary file has
  // a name from the start, on every platform.
  for (const std::string& folder : folders) WriteBytes(Join(folder, "b9.txt"), "older text");

  testsupport::KillableProcess run({Cli(), "-q", "-j", "4", "-r", InDir("lib")});
  ASSERT_TRUE(run.Started()) << "error " << GetLastError();
  Seen seen;
  for (const ULONGLONG end = GetTickCount64() + 20000; GetTickCount64() < end; Sleep(1)) {
    seen = Look(folders);
    if (seen.texts >= 6 + 4 && seen.temporary > 0) break;
  }
  ASSERT_TRUE(run.Kill()) << "the run ended before it was killed";
  EXPECT_GT(seen.temporary, 0u) << "no text was under way when the run was killed";

  std::size_t texts = 0;
  for (const std::string& folder : folders) {
    FolderEnumeration listing(folder);
    for (FolderEntry entry; listing.Next(entry);) {
      EXPECT_FALSE(HasTemporaryNameForm(entry.name)) << "left behind: " << Join(folder, entry.name);
      if (!entry.name.ends_with(".txt")) continue;
      const std::string bytes = ReadBytes(Join(folder, entry.name));
      if (entry.name == "b9.txt" && bytes == "older text") continue;
      ++texts;
      EXPECT_EQ(bytes, testsupport::kUtf16LeBom + utf16) << Join(folder, entry.name) << " is not whole";
    }
  }
  EXPECT_GE(texts, 4u);
  EXPECT_LT(texts, 60u);
}

}  // namespace

#endif
