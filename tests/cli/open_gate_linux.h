// Holds back a test's program at the opening of a book: every open of the file past the first few
// waits until the gate lets it through, by fanotify's permission events. A run whose books are held
// so cannot end until the test lets it. Linux, with CAP_SYS_ADMIN (root); Usable() says.
#ifndef PAGEWISP_TESTS_CLI_OPEN_GATE_LINUX_H
#define PAGEWISP_TESTS_CLI_OPEN_GATE_LINUX_H

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

class OpenGate {
public:
  // Lets the first `allowed` opens of path (by other processes) through at once and holds the rest.
  OpenGate(const std::string& path, std::size_t allowed) : allowed_(allowed) {
    fd_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, path.c_str()) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    thread_ = std::thread([this] { Serve(); });
  }
  // Lets every held open through.
  ~OpenGate() {
    if (fd_ < 0) return;
    [[maybe_unused]] const ssize_t woken = ::write(stop_[1], "x", 1);
    thread_.join();
    for (int event : held_) Answer(event, FAN_ALLOW);
    ::close(stop_[0]);
    ::close(stop_[1]);
    ::close(fd_);
  }
  OpenGate(const OpenGate&) = delete;
  OpenGate& operator=(const OpenGate&) = delete;

  bool Usable() const { return fd_ >= 0; }
  std::size_t Held() const { return heldCount_.load(); }

private:
  void Answer(int event, unsigned response) {
    struct fanotify_response answer {};
    answer.fd = event;
    answer.response = response;
    [[maybe_unused]] const ssize_t written = ::write(fd_, &answer, sizeof answer);
    ::close(event);
  }

  void Serve() {
    alignas(struct fanotify_event_metadata) char buffer[4096];
    for (;;) {
      struct pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents != 0) return;
      const ssize_t length = ::read(fd_, buffer, sizeof buffer);
      if (length <= 0) continue;
      auto* event = reinterpret_cast<struct fanotify_event_metadata*>(buffer);
      for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
        if (event->fd < 0) continue;
        if (event->pid == ::getpid() || passed_ < allowed_) {
          if (event->pid != ::getpid()) ++passed_;
          Answer(event->fd, FAN_ALLOW);
        } else {
          held_.push_back(event->fd);
          heldCount_.store(held_.size());
        }
      }
    }
  }

  std::size_t allowed_;
  std::size_t passed_ = 0;   // the serving thread's
  std::vector<int> held_;    // the serving thread's until it ends
  std::atomic<std::size_t> heldCount_{0};
  int fd_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

#endif
