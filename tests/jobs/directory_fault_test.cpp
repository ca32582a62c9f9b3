// The directory job when the world changes or gets in the way between the listing and the conversions:
// the run stops at the file that fails, names it, and touches nothing after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/path_rules.h"
#include "engine/converter.h"
#include "jobs/directory_job.h"
#include "tests/jobs/native_files.h"
#include "tests/jobs/recording_sink.h"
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
    CollectFiles(source, listed);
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

TEST(DirectoryFaultTest, TextNameTakenByAFolderStopsTheRunThereAndLeavesTheFolderAlone) {
  Library library(1000);
  ASSERT_EQ(library.listed.size(), 3u);
  const std::string blocked = JoinPath(library.target, TextNameOf(library.listed[1]));
  nativefiles::MakeFolder(blocked);
  nativefiles::Write(JoinPath(blocked, "inside.txt"), "kept");
  RecordingSink sink;

  EXPECT_EQ(ConvertDirectory(library.source, library.target, sink), CONVERT_ERR_OPEN_TARGET);

  EXPECT_EQ(sink.messages, std::vector<std::string>{FailureMessage(library.listed[1])});
  EXPECT_TRUE(nativefiles::Exists(JoinPath(library.target, TextNameOf(library.listed[0]))));
  EXPECT_EQ(nativefiles::Read(JoinPath(blocked, "inside.txt")), "kept");
  EXPECT_FALSE(nativefiles::Exists(JoinPath(library.target, TextNameOf(library.listed[2])))) << "ran past the failure";
}

#ifndef _WIN32

// The first book's text file is a FIFO: creating it blocks the job until this test opens the other end,
// which happens only after the listing. The second book is deleted then, before a byte of text is
// drained, so it is certainly gone by the time the job reaches it.
TEST(DirectoryFaultTest, BookVanishingAfterTheListingStopsTheRunNamingIt) {
  Library library(256 * 1024);  // more text than a pipe holds, so the first conversion waits for the drain
  ASSERT_EQ(library.listed.size(), 3u);
  const std::string fifo = JoinPath(library.target, TextNameOf(library.listed[0]));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string vanishing = library.listed[1];
  const std::string untouched = nativefiles::Read(library.listed[2]);

  std::string drained;
  std::thread reader([&] {
    const int fd = open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return;
    std::filesystem::remove(vanishing);
    char chunk[65536];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) drained.append(chunk, static_cast<std::size_t>(n));
    close(fd);
  });
  RecordingSink sink;
  const int result = ConvertDirectory(library.source, library.target, sink);
  // Should the job never have opened the FIFO, release the reader rather than hang.
  if (const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) close(fd);
  reader.join();

  EXPECT_EQ(result, CONVERT_ERR_OPEN_SOURCE);
  EXPECT_EQ(sink.messages, std::vector<std::string>{FailureMessage(vanishing)});
  EXPECT_EQ(drained, library.texts[0]);
  EXPECT_EQ(library.TargetEntries(), std::vector<std::string>{TextNameOf(library.listed[0])}) << "a text file appeared";
  EXPECT_EQ(nativefiles::Read(library.listed[2]), untouched);
}

#endif

}  // namespace
