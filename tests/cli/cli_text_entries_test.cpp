// A text goes only into a regular file or a new name: a derived text name taken by a FIFO, a socket, a
// device or a link to one fails its book and leaves the entry as it is, without ever waiting on it; a
// device the user names with -o is written into. And the standard streams: a run started without them
// never writes a message into a text, and -o - without standard output says so.
#include "tests/cli/cli_fixture.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

class TextEntriesTest : public CliTest {};

#ifndef _WIN32

enum class Entry { Fifo, Socket, LinkToDevice, LinkToFifo };

// Holds a FIFO's read end open without waiting, so a run that opened the FIFO to write would neither
// block nor go unnoticed: what it wrote waits here.
class FifoReader {
public:
  explicit FifoReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~FifoReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  bool open() const { return fd_ >= 0; }
  std::string Received() const {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  }

private:
  int fd_;
};

bool MakeSocket(const std::string& path, int& fd) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, path.size());
  fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// The folder's names that start with a dot: a temporary file left behind.
std::vector<std::string> HiddenNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name[0] == '.') names.push_back(name);
  }
  ::closedir(listing);
  return names;
}

TEST_F(TextEntriesTest, DerivedTextNameTakenByAFifoSocketOrDeviceFailsTheBookAndLeavesTheEntry) {
  struct Case {
    Entry entry;
    const char* what;
  };
  const Case cases[] = {
      {Entry::Fifo, "a FIFO"},
      {Entry::Socket, "a socket"},
      {Entry::LinkToDevice, "a link to a character device"},
      {Entry::LinkToFifo, "a link to a FIFO"},
  };
  int round = 0;
  for (const Case& c : cases) {
    for (const bool intoFolder : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (intoFolder ? ", -r lib -o out" : ", beside the book"));
      const std::string base = InDir(std::string("r") += std::to_string(round++));
      const std::string lib = Join(base, "lib");
      const std::string book = WriteBook(Join(lib, "a.ebk2"), "甲");
      const std::string textFolder = intoFolder ? Join(base, "out") : lib;
      MakeDirectories(textFolder);
      const std::string text = Join(textFolder, "a.txt");
      const std::string fifo = Join(base, "fifo");
      int socketFd = -1;
      switch (c.entry) {
        case Entry::Fifo: ASSERT_EQ(::mkfifo(text.c_str(), 0644), 0); break;
        case Entry::Socket:
          if (!MakeSocket(text, socketFd)) GTEST_SKIP() << "no socket at " << text;
          break;
        case Entry::LinkToDevice: ASSERT_EQ(::symlink("/dev/null", text.c_str()), 0); break;
        case Entry::LinkToFifo:
          ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
          ASSERT_EQ(::symlink(fifo.c_str(), text.c_str()), 0);
          break;
      }
      const bool isFifo = c.entry == Entry::Fifo || c.entry == Entry::LinkToFifo;
      const FifoReader reader(c.entry == Entry::LinkToFifo ? fifo : text);
      if (isFifo) {
        ASSERT_TRUE(reader.open());
      }
      struct stat before {};
      ASSERT_EQ(::lstat(text.c_str(), &before), 0);

      const auto run = intoFolder ? Run({"-r", lib, "-o", textFolder}) : Run({book});

      if (socketFd >= 0) ::close(socketFd);
      EXPECT_EQ(run.exitCode, 1) << run.err;
      const std::string reason = text + " is " + c.what + ", not a regular file; left as it is";
      EXPECT_NE(run.err.find(book + ": " + reason + "\n"), std::string::npos) << run.err;
      EXPECT_EQ(LastLine(run.err), "0 converted, 0 skipped, 1 failed");
      struct stat after {};
      ASSERT_EQ(::lstat(text.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      if (isFifo) {
        EXPECT_EQ(reader.Received(), "");
      }
      EXPECT_EQ(HiddenNames(textFolder), std::vector<std::string>());
    }
  }
}

// -o naming a device or a FIFO with one book writes into it, as a shell's redirection would.
TEST_F(TextEntriesTest, DeviceOrFifoNamedWithDashOIsWrittenInto) {
  const std::string book = WriteBook(InDir("a.ebk2"), "甲");
  const std::string link = InDir("null-link");
  ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
  for (const std::string& named : {std::string("/dev/null"), link}) {
    SCOPED_TRACE(named);
    const auto run = Run({book, "-o", named});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastLine(run.err), "1 converted, 0 skipped, 0 failed");
  }
  EXPECT_TRUE(IsLink(link));

  const std::string fifo = InDir("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const FifoReader reader(fifo);
  ASSERT_TRUE(reader.open());
  const auto run = Run({book, "-o", fifo});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(reader.Received(), Utf16Text("甲"));
}

// Started without standard error, as from cron: a temporary file would take descriptor 2, and the -v
// line of every book delivered while it is written would land in that text. Books of many small blocks
// keep several texts in flight while the lines of the books before them are written.
TEST_F(TextEntriesTest, ClosedStandardErrorNeverPutsMessagesIntoTexts) {
  const std::string lib = InDir("lib");
  std::string text;
  for (int i = 0; i < 4; ++i) text += testsupport::SampleChineseText();
  const std::vector<std::string> names = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸", "子", "丑"};
  for (const std::string& name : names) WriteBook(Join(lib, name + ".ebk2"), name + text);
  testsupport::ProcessOptions closed;
  closed.closeStandardError = true;

  const auto run = Run({"-r", lib, "-v", "-j", "4"}, closed);

  EXPECT_EQ(run.exitCode, 0);
  for (const std::string& name : names) {
    EXPECT_TRUE(ReadBytes(Join(lib, name + ".txt")) == Utf16Text(name + text)) << name << ".txt differs";
  }
}

#endif

TEST_F(TextEntriesTest, DashOToAClosedStandardOutputIsAUsageError) {
  const std::string book = WriteBook(InDir("a.ebk2"), "甲");
  const std::string bookBytes = ReadBytes(book);
  testsupport::ProcessOptions closed;
  closed.closeStandardOutput = true;

  const auto run = Run({book, "-o", "-", "--encoding", "utf-8"}, closed);

  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(FirstLine(run.err), "pagewisp-cli: standard output is closed, so -o - has nowhere to write the text;");
  EXPECT_EQ(ReadBytes(book), bookBytes);
}

}  // namespace
