// desktop_job_runner folder SOURCE TARGET | pick BOOK... | held INDEX WORKERS SIGNAL BOOK...
// Runs the desktop's directory job, or its file-mode job on a pick of the books, as the window runs it,
// so that tests can start the desktop's work as processes of their own (two instances at once, a run
// killed from outside). Each message the user would read goes to standard output, a line each; the
// status is 0, or 1 when a book failed. "held" is a pick converted WORKERS books at once whose book
// INDEX (counted from 0) never ends: once it starts the file SIGNAL is made, and the run waits there
// to be killed, while the books after it wait for their turn.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/jobs/desktop_jobs.h"

namespace {

class HoldingSink : public RecordingSink {
public:
  HoldingSink(std::size_t held, std::string signal) : held_(held), signal_(std::move(signal)) {}
  void Starting(std::size_t index, std::size_t) override {
    if (index != held_) return;
    if (std::FILE* made = std::fopen(signal_.c_str(), "wb")) std::fclose(made);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }

private:
  std::size_t held_;
  std::string signal_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 5 && args[0] == "held") {
    HoldingSink sink(std::stoul(args[1]), args[3]);
    sink.workers = static_cast<unsigned>(std::stoul(args[2]));
    std::vector<std::string> picked(args.begin() + 4, args.end());
    ConvertPick(static_cast<int>(picked.size()), picked, "", "", sink);
    return 0;  // never reached: the held book never ends
  }
  RecordingSink sink;
  int result = 0;
  if (args.size() == 3 && args[0] == "folder") {
    result = ConvertFolder(args[1], args[2], sink);
  } else if (args.size() >= 2 && args[0] == "pick") {
    std::vector<std::string> picked(args.begin() + 1, args.end());
    std::string sourceText, targetText;
    for (const std::string& book : picked) sourceText += book + " ";
    for (const std::string& text : PickedTexts(picked)) targetText += text + " ";
    result = ConvertPick(static_cast<int>(picked.size()), picked, sourceText, targetText, sink);
  } else {
    std::cerr << "usage: desktop_job_runner folder SOURCE TARGET | pick BOOK... | held INDEX WORKERS SIGNAL BOOK...\n";
    return 2;
  }
  for (const std::string& message : sink.messages) std::cout << message << "\n";
  return result == 0 ? 0 : 1;
}
