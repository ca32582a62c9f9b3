// The directory job when the world changes or gets in the way between the listing and the conversions:
// the run stops at the file that fails, names it, and touches nothing after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "base/path_rules.h"
#include "engine/converter.h"
#include "jobs/directory_job.h"
#include "tests/jobs/native_files.h"
#include "tests/jobs/desktop_jobs.h"
#include "tests/support/ebk2_builder.h"

namespace {

std::string FailureMessage(const std::string& path) { return "文件 " + path + " 转换失败，请检查EBK文件格式！"; }

std::string TextNameOf(const std::string& book) { return MakeTextFileName(FileNameOf(book)); }

// A source folder of three books and an empty target folder, with the books in the job's listing order.
struct Library {
  testsupport::TempDir dir;
  std::string source = JoinPath(dir.path(), "books");
  std::string target = JoinPath(dir.path(), "texts");
  std::vector<std::string> listed;
  std::vector<std::string> texts;  // what each listed book converts to

  explicit Library(std::size_t textBytes) {
    nativefiles::MakeFolder(source);
    nativefiles::MakeFolder(target);
    for (const char* name : {"a.ebk2", "b.ebk2", "c.ebk2"})
      nativefiles::Write(JoinPath(source, name), nativefiles::BookOf(TextOf(name, textBytes)));
    ListFolder(source, listed);
    for (const std::string& book : listed) texts.push_back(nativefiles::TextFileOf(TextOf(FileNameOf(book), textBytes)));
  }

  // Each book's own text, some textBytes long in UTF-16.
  static std::string TextOf(const std::string& name, std::size_t textBytes) {
    std::string text = name + "\n";
    while (text.size() < textBytes / 2) text += testsupport::SampleChineseText();
    return text;
  }

  std::vector<std::string> TargetEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(target)) names.push_back(entry.path().filename().string());
    return names;
  }
};

// A folder, or on POSIX a FIFO, where the second book's text should go: the run stops there and leaves
// the entry as it is, without waiting on the FIFO.
TEST(DirectoryFaultTest, TextNameTakenByAFolderOrAFifoStopsTheRunThereAndLeavesItAlone) {
  std::vector<bool> fifos = {false};
#ifndef _WIN32
  fifos.push_back(true);
#endif
  for (const bool fifo : fifos) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
    Library library(1000);
    ASSERT_EQ(library.listed.size(), 3u);
    const std::string blocked = JoinPath(library.target, TextNameOf(library.listed[1]));
#ifndef _WIN32
    if (fifo) {
      ASSERT_EQ(mkfifo(blocked.c_str(), 0600), 0);
    }
#endif
    if (!fifo) {
      nativefiles::MakeFolder(blocked);
      nativefiles::Write(JoinPath(blocked, "inside.txt"), "kept");
    }
    RecordingSink sink;

    EXPECT_EQ(ConvertFolder(library.source, library.target, sink), CONVERT_ERR_OPEN_TARGET);

    EXPECT_EQ(sink.messages, std::vector<std::string>{FailureMessage(library.listed[1])});
    EXPECT_TRUE(nativefiles::Exists(JoinPath(library.target, TextNameOf(library.listed[0]))));
#ifndef _WIN32
    struct stat entry {};
    ASSERT_EQ(lstat(blocked.c_str(), &entry), 0);
    EXPECT_EQ(S_ISFIFO(entry.st_mode), fifo);
#endif
    if (!fifo) {
      EXPECT_EQ(nativefiles::Read(JoinPath(blocked, "inside.txt")), "kept");
    }
    EXPECT_FALSE(nativefiles::Exists(JoinPath(library.target, TextNameOf(library.listed[2])))) << "ran past the failure";
    EXPECT_EQ(library.TargetEntries().size(), 2u) << "a temporary file was left";
  }
}

// Removes a book once the listing is done, just before the job reaches it.
class RemovingBeforeBook : public RecordingSink {
public:
  RemovingBeforeBook(std::size_t index, std::string book) : index_(index), book_(std::move(book)) {}
  void Starting(std::size_t index, std::size_t) override {
    if (index == index_) std::remove(book_.c_str());
  }

private:
  std::size_t index_;
  std::string book_;
};

TEST(DirectoryFaultTest, BookVanishingAfterTheListingStopsTheRunNamingIt) {
  Library library(256 * 1024);
  ASSERT_EQ(library.listed.size(), 3u);
  const std::string vanishing = library.listed[1];
  const std::string untouched = nativefiles::Read(library.listed[2]);
  RemovingBeforeBook sink(1, vanishing);

  const int result = ConvertFolder(library.source, library.target, sink);

  EXPECT_EQ(result, CONVERT_ERR_OPEN_SOURCE);
  EXPECT_FALSE(nativefiles::Exists(vanishing));
  EXPECT_EQ(sink.messages, std::vector<std::string>{FailureMessage(vanishing)});
  EXPECT_EQ(nativefiles::Read(JoinPath(library.target, TextNameOf(library.listed[0]))), library.texts[0]);
  EXPECT_EQ(library.TargetEntries(), std::vector<std::string>{TextNameOf(library.listed[0])}) << "a text file appeared";
  EXPECT_EQ(nativefiles::Read(library.listed[2]), untouched);
}

}  // namespace
