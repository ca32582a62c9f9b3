// The directory job when the world changes or gets in the way between the listing and the conversions:
// the run stops at the file that fails, names it, and touches nothing after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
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

#ifndef _WIN32

// Root lists every folder whatever its permissions. While one lives, this thread (and the threads it
// starts) give up the two capabilities that let it, so a folder's permissions bind root as any user.
class PermissionsBind {
public:
  PermissionsBind() {
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~PermissionsBind() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
  }
  PermissionsBind(const PermissionsBind&) = delete;
  PermissionsBind& operator=(const PermissionsBind&) = delete;

private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool lowered_ = false;
};

bool CanList(const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (listing) closedir(listing);
  return listing != nullptr;
}

// A folder the user may not read (mode 000), below the source or the source itself: its books cannot
// be known, so the run fails there, naming it by its full path as a failed book is named. The books
// listed before it, in the job's order, are converted first; nothing listed after it is tried.
TEST(DirectoryFaultTest, FolderThatCannotBeListedFailsTheRunThereAfterTheBooksBeforeIt) {
  for (const bool lockSource : {false, true}) {
    SCOPED_TRACE(lockSource ? "the source folder" : "a folder below the source");
    testsupport::TempDir dir;
    const std::string source = JoinPath(dir.path(), "books");
    const std::string target = JoinPath(dir.path(), "texts");
    const std::string locked = lockSource ? source : JoinPath(source, "locked");
    nativefiles::MakeFolder(source);
    nativefiles::MakeFolder(target);
    // Books on both sides of the locked folder in creation order, so that some come before it in
    // the listing order of most file systems; where they come is read from the listing itself.
    for (const char* name : {"a.ebk2", "b.ebk2", "c.ebk2"}) nativefiles::Write(JoinPath(source, name), nativefiles::BookOf(name));
    if (!lockSource) {
      nativefiles::MakeFolder(locked);
      nativefiles::Write(JoinPath(locked, "secret.ebk2"), nativefiles::BookOf("secret"));
      nativefiles::MakeFolder(JoinPath(source, "open"));
      nativefiles::Write(JoinPath(source, "open/d.ebk2"), nativefiles::BookOf("d.ebk2"));
    }
    for (const char* name : {"e.ebk2", "f.ebk2"}) nativefiles::Write(JoinPath(source, name), nativefiles::BookOf(name));
    std::vector<std::string> listed;
    ListFolder(source, listed);
    std::vector<std::string> before;  // the books listed before the locked folder's first one
    for (const std::string& book : listed) {
      if (lockSource || book.rfind(locked + "/", 0) == 0) break;
      before.push_back(book);
    }

    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    RecordingSink sink;
    int result = CONVERT_OK;
    bool bound = false;
    {
      PermissionsBind asAnyUser;
      bound = !CanList(locked);
      if (bound) result = ConvertFolder(source, target, sink);
    }
    chmod(locked.c_str(), 0755);
    if (!bound) GTEST_SKIP() << "folder permissions do not bind this user";

    EXPECT_EQ(result, CONVERT_ERR_OPEN_SOURCE);
    EXPECT_EQ(sink.messages, std::vector<std::string>{FailureMessage(locked)});
    std::vector<std::string> texts;
    for (const std::string& book : before) {
      texts.push_back(TextNameOf(book));
      EXPECT_EQ(nativefiles::Read(JoinPath(target, texts.back())), nativefiles::TextFileOf(FileNameOf(book))) << book;
    }
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(target)) written.push_back(entry.path().filename().string());
    std::sort(texts.begin(), texts.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, texts) << "a book after the locked folder was tried";
  }
}

#endif

}  // namespace
