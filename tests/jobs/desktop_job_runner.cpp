// desktop_job_runner folder SOURCE TARGET | pick BOOK...
// Runs the desktop's directory job, or its file-mode job on a pick of the books, as the window runs it,
// so that tests can start the desktop's work as processes of their own (two instances at once). Each
// message the user would read goes to standard output, a line each; the status is 0, or 1 when a book
// failed.
#include <iostream>
#include <string>
#include <vector>

#include "tests/jobs/desktop_jobs.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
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
    std::cerr << "usage: desktop_job_runner folder SOURCE TARGET | pick BOOK...\n";
    return 2;
  }
  for (const std::string& message : sink.messages) std::cout << message << "\n";
  return result == 0 ? 0 : 1;
}
