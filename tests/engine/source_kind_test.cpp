// A book path that names no regular file is refused at once: reading a FIFO without a writer, a
// terminal or a device would hold the conversion, and the desktop program with it, for good.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "engine/book_conversion.h"
#include "engine/converter.h"
#include "tests/support/ebk2_builder.h"

namespace {

using testsupport::FileExists;
using testsupport::TempDir;

struct Source {
  std::string name;
  std::string path;
};

// Converts in the background, so that a conversion that blocks fails the test instead of hanging
// it; unblock (which makes the source readable) lets the stuck call end before the test does.
template <typename Call, typename Unblock>
auto WithoutBlocking(Call call, Unblock unblock) {
  auto running = std::async(std::launch::async, call);
  if (running.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the conversion blocked on its source";
    unblock();
  }
  return running.get();
}

#ifdef _WIN32
// A named pipe with one instance waiting for a client: opening it connects at once, reading from
// it waits for the server to write, which it never does.
class WaitingPipe {
public:
  explicit WaitingPipe(const std::string& name) {
    handle_ = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  }
  ~WaitingPipe() { Release(); }
  WaitingPipe(const WaitingPipe&) = delete;
  WaitingPipe& operator=(const WaitingPipe&) = delete;
  bool made() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closing the server end ends a client's read that waits.
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};
#else
// A socket file exists only while its socket is bound.
class BoundSocket {
public:
  explicit BoundSocket(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd_ >= 0 && path.size() < sizeof address.sun_path) {
      path.copy(address.sun_path, path.size());
      bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
  }
  ~BoundSocket() {
    if (fd_ >= 0) close(fd_);
  }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;
  bool bound() const { return bound_; }

private:
  int fd_ = -1;
  bool bound_ = false;
};

// Opening the FIFO for writing (possible once a reader has it open) ends a read that waits.
void ReleaseReaderOf(const std::string& fifo) {
  const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) close(fd);
}
#endif

TEST(SourceKind, NonRegularSourceIsRefusedAtOnceByEveryEntryPoint) {
  TempDir dir;
  std::vector<Source> sources = {{"folder", dir.path()}};
#ifdef _WIN32
  sources.push_back({"NUL device", "NUL"});
  sources.push_back({"console", "CON"});
  const std::string pipeName = "\\\\.\\pipe\\pagewisp-source-" + std::to_string(GetCurrentProcessId());
  WaitingPipe pipe(pipeName);
  if (pipe.made()) sources.push_back({"named pipe", pipeName});
#else
  const std::string fifo = dir / "book.ebk2";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  sources.push_back({"FIFO without a writer", fifo});
  if (FileExists("/dev/null")) sources.push_back({"/dev/null", "/dev/null"});
  BoundSocket socketFile(dir / "socket.ebk2");
  if (socketFile.bound()) sources.push_back({"socket", dir / "socket.ebk2"});
#endif
  const std::string target = dir / "book.txt";
  auto unblock = [&] {
#ifdef _WIN32
    pipe.Release();
#else
    ReleaseReaderOf(fifo);
#endif
  };

  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    ConvertTarget toFile;
    toFile.path = target.c_str();
    const ConvertDetails got =
        WithoutBlocking([&] { return ConvertEbk2Book(source.path.c_str(), toFile); }, unblock);
    EXPECT_EQ(got.result, CONVERT_ERR_OPEN_SOURCE);
    EXPECT_EQ(got.step, ConvertStep::OpenSource);
    EXPECT_EQ(got.fault, ConvertFault::NotRegularFile);

    const ConvertDetails tested = WithoutBlocking([&] { return ConvertEbk2Book(source.path.c_str(), ConvertTarget{}); }, unblock);
    EXPECT_EQ(tested.fault, ConvertFault::NotRegularFile);

    // The desktop program's call.
    EXPECT_EQ(WithoutBlocking([&] { return ConvertEbk2File(source.path.c_str(), target.c_str()); }, unblock),
              CONVERT_ERR_OPEN_SOURCE);
    EXPECT_FALSE(FileExists(target));
  }
}

}  // namespace
