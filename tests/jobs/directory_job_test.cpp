#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/folder_enumeration.h"
#include "base/path_rules.h"
#include "base/text_encoding.h"
#include "engine/converter.h"
#include "jobs/directory_job.h"
#include "tests/jobs/native_files.h"
#include "tests/jobs/desktop_jobs.h"
#include "tests/support/ebk2_builder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using nativefiles::BookOf;
using nativefiles::Exists;
using nativefiles::MakeFolder;
using nativefiles::Read;
using nativefiles::TextFileOf;
using nativefiles::Write;

std::string Message(const std::string& ansiPath) {
  return "文件 " + AnsiToUtf8(ansiPath) + " 转换失败，请检查EBK文件格式！";
}

// The entries of one folder in the order the platform lists them, without "." and "..".
std::vector<FolderEntry> EntriesOf(const std::string& folder) {
  std::vector<FolderEntry> entries;
  FolderEnumeration listing(folder);
  FolderEntry entry;
  while (listing.Next(entry)) {
    if (entry.name != "." && entry.name != "..") entries.push_back(entry);
  }
  return entries;
}

class DirectoryJobTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!nativefiles::CodePageSpellsChinese()) GTEST_SKIP() << "the process's code page has no Chinese";
  }

  // Joins UTF-8 names below the temporary folder, in the process's code page.
  std::string At(std::initializer_list<std::string_view> utf8Names) const {
    std::string path = dir_.path();
    for (std::string_view name : utf8Names) path = JoinPath(path, Utf8ToAnsi(name));
    return path;
  }

  testsupport::TempDir dir_;
  RecordingSink sink_;
};

// 淺 ends in the byte 0x5C in code page 936: under it, the walk must not take that byte for a separator.
TEST_F(DirectoryJobTest, ConvertsChineseTreeFlatInEnumerationOrder) {
  const std::string source = At({"书库"});
  MakeFolder(source);
  MakeFolder(At({"书库", "淺"}));
  MakeFolder(At({"out"}));
  Write(At({"书库", "三国演义.ebk"}), BookOf("三国"));
  Write(At({"书库", "淺", "水浒.ebk2"}), BookOf("水浒"));
  Write(At({"书库", "z.ebk"}), BookOf("z"));

  std::vector<std::string> expected;
  for (const FolderEntry& entry : EntriesOf(source)) {
    if (entry.kind == EntryKind::Folder || entry.kind == EntryKind::LinkToFolder) expected.push_back(At({"书库", "淺", "水浒.ebk2"}));
    else expected.push_back(JoinPath(source, entry.name));
  }
  std::vector<std::string> files;
  ListFolder(source, files);
  EXPECT_EQ(files, expected);

  EXPECT_EQ(ConvertFolder(source, At({"out"}), sink_), CONVERT_OK);
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_EQ(Read(At({"out", "三国演义.txt"})), TextFileOf("三国"));
  EXPECT_EQ(Read(At({"out", "水浒.txt"})), TextFileOf("水浒"));
  EXPECT_EQ(Read(At({"out", "z.txt"})), TextFileOf("z"));
}

TEST_F(DirectoryJobTest, HiddenAndExtensionlessFilesAreConvertedToo) {
  MakeFolder(At({"src"}));
  Write(At({"src", ".hidden"}), BookOf("hidden"));
  Write(At({"src", "readme"}), BookOf("readme"));
  EXPECT_EQ(ConvertFolder(At({"src"}), dir_.path(), sink_), CONVERT_OK);
  EXPECT_EQ(Read(At({".txt"})), TextFileOf("hidden"));
  EXPECT_EQ(Read(At({"readme.txt"})), TextFileOf("readme"));
}

// Another instance writing its text beside its book, or a killed run, leaves such a file: taking it would
// fail it as no book (and stop the run), and reading it would hold up the other's rename.
TEST_F(DirectoryJobTest, TemporaryFilesOfOtherRunsAreNotListed) {
  MakeFolder(At({"src"}));
  Write(At({"src", "a.ebk2"}), BookOf("a"));
  Write(At({"src", ".a.txt.k3x9q0.part"}), "half a text");
  std::vector<std::string> files;
  ListFolder(At({"src"}), files);
  EXPECT_EQ(files, std::vector<std::string>{At({"src", "a.ebk2"})});
  EXPECT_EQ(ConvertFolder(At({"src"}), At({"src"}), sink_), CONVERT_OK);
  EXPECT_EQ(Read(At({"src", ".a.txt.k3x9q0.part"})), "half a text");
}

TEST_F(DirectoryJobTest, ThirdListedFileFailingStopsTheRunAndIsNamedByFullPath) {
  const std::string source = At({"src"});
  MakeFolder(source);
  MakeFolder(At({"src", "子"}));
  MakeFolder(At({"out"}));
  for (const char* name : {"a.ebk", "b.ebk", "c.ebk"}) Write(At({"src", name}), BookOf(name));
  for (const char* name : {"d.ebk", "e.ebk"}) Write(At({"src", "子", name}), BookOf(name));
  std::vector<std::string> files;
  ListFolder(source, files);
  ASSERT_EQ(files.size(), 5u);
  Write(files[2], "no book");

  EXPECT_NE(ConvertFolder(source, At({"out"}), sink_), CONVERT_OK);

  EXPECT_EQ(sink_.messages, std::vector<std::string>{Message(files[2])});
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string text = JoinPath(At({"out"}), MakeTextFileName(FileNameOf(files[i])));
    EXPECT_EQ(Exists(text), i < 2) << files[i];
  }
}

// An empty folder holds no books: a success with nothing to say. A source that vanished since it was
// chosen cannot be listed, and a run that cannot know its books is no success: it names the folder.
TEST_F(DirectoryJobTest, EmptySourceConvertsNothingSilentlyAndAVanishedOneFailsNamingIt) {
  MakeFolder(At({"empty"}));
  MakeFolder(At({"out"}));
  EXPECT_EQ(ConvertFolder(At({"empty"}), At({"out"}), sink_), CONVERT_OK);
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_EQ(ConvertFolder(At({"书库"}), At({"out"}), sink_), CONVERT_ERR_OPEN_SOURCE);
  EXPECT_EQ(sink_.messages, std::vector<std::string>{Message(At({"书库"}))});
  EXPECT_TRUE(EntriesOf(At({"out"})).empty());
}

// A drive's root comes from the folder picker with its separator: no second one may follow it.
TEST_F(DirectoryJobTest, FolderEndingInSeparatorGetsNoDoubledSeparator) {
  MakeFolder(At({"src"}));
  MakeFolder(At({"src", "sub"}));
  MakeFolder(At({"out"}));
  Write(At({"src", "sub", "a.ebk"}), "no book");
  const std::string source = At({"src"}) + nativefiles::kSeparator;

  std::vector<std::string> files;
  ListFolder(source, files);
  EXPECT_EQ(files, std::vector<std::string>{At({"src", "sub", "a.ebk"})});

  Write(At({"src", "sub", "a.ebk"}), BookOf("a"));
  EXPECT_EQ(ConvertFolder(source, At({"out"}) + nativefiles::kSeparator, sink_), CONVERT_OK);
  EXPECT_EQ(Read(At({"out", "a.txt"})), TextFileOf("a"));
}

// Books of one name in different folders (and x.ebk beside x.ebk2) land in one flat folder: each must
// keep its own text, numbered in listing order.
TEST_F(DirectoryJobTest, BooksSharingATextNameEachKeepTheirText) {
  const std::string source = At({"src"});
  MakeFolder(source);
  MakeFolder(At({"src", "一"}));
  MakeFolder(At({"src", "二"}));
  MakeFolder(At({"out"}));
  Write(At({"src", "一", "x.ebk2"}), BookOf("一"));
  Write(At({"src", "二", "x.ebk2"}), BookOf("二"));
  Write(At({"src", "x.ebk"}), BookOf("top"));
  std::vector<std::string> files;
  ListFolder(source, files);
  ASSERT_EQ(files.size(), 3u);
  const auto textOf = [&](const std::string& book) {
    return book == At({"src", "x.ebk"}) ? "top" : book == At({"src", "一", "x.ebk2"}) ? "一" : "二";
  };

  EXPECT_EQ(ConvertFolder(source, At({"out"}), sink_), CONVERT_OK);
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_EQ(Read(At({"out", "x.txt"})), TextFileOf(textOf(files[0])));
  EXPECT_EQ(Read(At({"out", "x (2).txt"})), TextFileOf(textOf(files[1])));
  EXPECT_EQ(Read(At({"out", "x (3).txt"})), TextFileOf(textOf(files[2])));
  EXPECT_EQ(EntriesOf(At({"out"})).size(), 3u);
}

// A text file left by an earlier run is no book of this run: it is replaced, not numbered around.
TEST_F(DirectoryJobTest, TextFileFromBeforeTheRunIsReplaced) {
  MakeFolder(At({"src"}));
  MakeFolder(At({"out"}));
  Write(At({"src", "a.ebk"}), BookOf("new"));
  Write(At({"out", "a.txt"}), "old");
  EXPECT_EQ(ConvertFolder(At({"src"}), At({"out"}), sink_), CONVERT_OK);
  EXPECT_EQ(Read(At({"out", "a.txt"})), TextFileOf("new"));
  EXPECT_FALSE(Exists(At({"out", "a (2).txt"})));
}

// Choosing a source folder sets the target to it: the text files land at its top and are left out of
// that run, but a second run lists them and stops at the first one, which is no book.
TEST_F(DirectoryJobTest, TargetEqualToSourceWorksOnceThenFailsAtFirstTextFile) {
  const std::string source = At({"src"});
  MakeFolder(source);
  MakeFolder(At({"src", "sub"}));
  Write(At({"src", "a.ebk"}), BookOf("a"));
  Write(At({"src", "sub", "b.ebk"}), BookOf("b"));

  EXPECT_EQ(ConvertFolder(source, source, sink_), CONVERT_OK);
  EXPECT_TRUE(sink_.messages.empty());
  EXPECT_EQ(Read(At({"src", "a.txt"})), TextFileOf("a"));
  EXPECT_EQ(Read(At({"src", "b.txt"})), TextFileOf("b"));

  std::vector<std::string> files;
  ListFolder(source, files);
  const auto firstText = std::find_if(files.begin(), files.end(), [](const std::string& path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".txt") == 0;
  });
  ASSERT_NE(firstText, files.end());
  EXPECT_NE(ConvertFolder(source, source, sink_), CONVERT_OK);
  EXPECT_EQ(sink_.messages, std::vector<std::string>{Message(*firstText)});
}

#ifndef _WIN32
// A link back up the tree would list the same files without end, and two links to one folder would list
// its files twice (and convert them twice, into numbered copies): each folder is listed once. Links to
// folders are still followed, and FIFOs are listed like files (the converter refuses them).
TEST_F(DirectoryJobTest, LinkLoopEndsAndAFolderLinkedTwiceIsListedOnce) {
  const std::string source = At({"src"});
  MakeFolder(source);
  MakeFolder(At({"src", "sub"}));
  MakeFolder(At({"other"}));
  Write(At({"src", "sub", "b.ebk"}), "b");
  Write(At({"other", "c.ebk"}), "c");
  ASSERT_EQ(symlink(source.c_str(), At({"src", "sub", "up"}).c_str()), 0);
  ASSERT_EQ(symlink(At({"other"}).c_str(), At({"src", "one"}).c_str()), 0);
  ASSERT_EQ(symlink(At({"other"}).c_str(), At({"src", "two"}).c_str()), 0);
  ASSERT_EQ(symlink(At({"nowhere"}).c_str(), At({"src", "dangling"}).c_str()), 0);
  ASSERT_EQ(mkfifo(At({"src", "fifo"}).c_str(), 0600), 0);

  std::vector<std::string> files;
  ListFolder(source, files);
  std::sort(files.begin(), files.end());
  const std::string throughOne = At({"src", "one", "c.ebk"});
  const std::string throughTwo = At({"src", "two", "c.ebk"});
  const bool oneFirst = std::find(files.begin(), files.end(), throughOne) != files.end();
  EXPECT_EQ(files, (std::vector<std::string>{At({"src", "dangling"}), At({"src", "fifo"}), oneFirst ? throughOne : throughTwo,
                                              At({"src", "sub", "b.ebk"})}));
}
#endif

}  // namespace
