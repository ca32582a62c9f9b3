// The Windows temporary file put in place: whatever stands at the text's name when it is linked in. A
// read-only text and a folder are refused at once and stay (Wine, unlike Windows, would replace the
// read-only text); a text another program holds open for an instant is replaced once it lets go; and
// no temporary name stays beside the text.
#include "jobs/temporary_target.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>

#include "tests/jobs/desktop_jobs.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"

namespace {

using nativefiles::kSeparator;

class WindowsTemporaryTargetTest : public ::testing::Test {
protected:
  std::string At(const std::string& name) const { return dir_.path() + kSeparator + name; }
  bool AnyTemporaryName() const {
    for (const std::string& name : NamesIn(dir_.path())) {
      if (HasTemporaryNameForm(name)) return true;
    }
    return false;
  }
  testsupport::TempDir dir_;
};

CommitResult Written(const std::string& target, const std::string& bytes) {
  TemporaryTarget temporary(target);
  EXPECT_EQ(temporary.error(), 0);
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), temporary.stream()), bytes.size());
  return temporary.Commit();
}

TEST_F(WindowsTemporaryTargetTest, ReadOnlyTextAndFolderAtTheNameAreRefusedAndStayAsTheyWere) {
  const std::string text = At("read-only.txt");
  nativefiles::Write(text, "older text");
  ASSERT_TRUE(SetFileAttributesA(text.c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string folder = At("folder.txt");
  nativefiles::MakeFolder(folder);

  for (const std::string& target : {text, folder}) {
    const CommitResult result = Written(target, "new text");
    EXPECT_EQ(result.error, ERROR_ACCESS_DENIED) << target;
    EXPECT_FALSE(result.closeFailed) << target;
  }
  EXPECT_EQ(nativefiles::Read(text), "older text");
  EXPECT_NE(GetFileAttributesA(text.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_NE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(AnyTemporaryName());
  SetFileAttributesA(text.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another instance looking at the text (sharing neither writes nor removal) while this one puts its
// own in place: the link is tried again until the look ends, as a rename is.
TEST_F(WindowsTemporaryTargetTest, TextHeldOpenElsewhereForAnInstantIsReplacedOnceItIsLetGo) {
  for (const bool older : {false, true}) {
    const std::string text = At(older ? "older.txt" : "new.txt");
    if (older) nativefiles::Write(text, "older text");
    TemporaryTarget temporary(text);
    ASSERT_EQ(temporary.error(), 0);
    std::fputs("new text", temporary.stream());
    // Held by name where the name stands; where it does not, held as the name is made by another.
    const HANDLE holder = CreateFileA(text.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::thread letGo([holder] {
      Sleep(300);
      CloseHandle(holder);
    });
    const CommitResult result = temporary.Commit();
    letGo.join();
    EXPECT_TRUE(result.Done()) << "error " << result.error << (older ? " over an older text" : " over a new name");
    EXPECT_EQ(nativefiles::Read(text), "new text");
  }
  EXPECT_FALSE(AnyTemporaryName());
}

// The temporary name goes as the file closes and the text, a second name of the same file, stays
// under its own; and a text never committed leaves nothing.
TEST_F(WindowsTemporaryTargetTest, LinkedTextSurvivesTheCloseThatTakesItsTemporaryNameAndAnAbandonedOneLeavesNone) {
  std::string temporaryName;
  {
    TemporaryTarget abandoned(At("abandoned.txt"));
    ASSERT_EQ(abandoned.error(), 0);
    std::fputs("never whole", abandoned.stream());
    temporaryName = abandoned.path();
    EXPECT_TRUE(AnyTemporaryName());
  }
  EXPECT_FALSE(nativefiles::Exists(temporaryName));
  EXPECT_FALSE(nativefiles::Exists(At("abandoned.txt")));

  ASSERT_TRUE(Written(At("a.txt"), "whole text").Done());
  EXPECT_EQ(nativefiles::Read(At("a.txt")), "whole text");
  EXPECT_FALSE(AnyTemporaryName());
}

// A text begun where its name was free is linked in without a look at the name; whatever came there
// meanwhile is met as a text begun over it would be: a file replaced (once another program lets go
// of it), a read-only one refused and kept; and no temporary name stays either way.
TEST_F(WindowsTemporaryTargetTest, NameTakenWhileAFreeNamesTextWasWrittenIsMetAsANamedTextMeetsIt) {
  enum class Came { Nothing, File, ReadOnlyFile, FileHeldForAnInstant };
  const struct {
    Came came;
    const char* name;
    bool replaced;
  } cases[] = {
      {Came::Nothing, "free.txt", true},
      {Came::File, "file.txt", true},
      {Came::ReadOnlyFile, "read-only.txt", false},
      {Came::FileHeldForAnInstant, "held.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = At(c.name);
    TemporaryTarget temporary(target, TemporaryKind::UnnamedWhereFree);
    ASSERT_EQ(temporary.error(), 0);
    std::fputs("new text", temporary.stream());
    if (c.came != Came::Nothing) nativefiles::Write(target, "came meanwhile");
    if (c.came == Came::ReadOnlyFile) {
      ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    HANDLE holder = INVALID_HANDLE_VALUE;
    if (c.came == Came::FileHeldForAnInstant) {
      holder = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    std::thread letGo([holder] {
      if (holder == INVALID_HANDLE_VALUE) return;
      Sleep(300);
      CloseHandle(holder);
    });
    const CommitResult result = temporary.Commit();
    letGo.join();
    EXPECT_EQ(result.Done(), c.replaced) << "error " << result.error;
    EXPECT_EQ(nativefiles::Read(target), c.replaced ? "new text" : "came meanwhile");
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  EXPECT_FALSE(AnyTemporaryName());
}

}  // namespace
