#include "jobs/file_list_job.h"

#include <string_view>
#include <utility>

#include "engine/converter.h"
#include "jobs/failure_message.h"
#include "jobs/file_layer.h"
#include "jobs/job_run.h"
#include "jobs/path_rules.h"

namespace {

// A listed book is named by its file name alone.
std::string ListFailureMessage(std::string_view source) { return TightFailureMessage(FileNameOf(source)); }

int ConvertTypedPair(const std::string& sourceText, const std::string& targetText, MessageSink& sink,
                     JobProgress* progress) {
  if (progress != nullptr) progress->BeforeBook(0, 1);
  const std::string source = AsOpenedByFileLayer(sourceText);
  const std::string target = AsOpenedByFileLayer(targetText);
  const ConvertResult result = ConvertEbk2File(source.c_str(), target.c_str());
  // The message names the text as the user sees it, trailing blank and all.
  if (result != CONVERT_OK) sink.ShowMessage(SpacedFailureMessage(FileNameOf(sourceText)));
  return result;
}

// selectedPaths is given up: the caller empties it after the run anyway.
int ConvertListed(std::vector<std::string>& selectedPaths, MessageSink& sink, JobProgress* progress) {
  std::vector<std::string> wanted;
  wanted.reserve(selectedPaths.size());
  for (const std::string& path : selectedPaths) wanted.push_back(MakeTextFileName(path));
  // a.ebk and a.ebk2 picked together both want a.txt: the later one gets a.txt's next free number.
  return ConvertBooks(std::move(selectedPaths), wanted, &ListFailureMessage, sink, progress);
}

// The list is emptied after every run, also when a message sink throws.
class EmptiedOnExit {
public:
  explicit EmptiedOnExit(std::vector<std::string>& list) : list_(list) {}
  ~EmptiedOnExit() { std::vector<std::string>().swap(list_); }
  EmptiedOnExit(const EmptiedOnExit&) = delete;
  EmptiedOnExit& operator=(const EmptiedOnExit&) = delete;

private:
  std::vector<std::string>& list_;
};

}  // namespace

int ConvertSelectedFiles(int selectedCount, std::vector<std::string>& selectedPaths,
                         const std::string& sourceText, const std::string& targetText, MessageSink& sink,
                         JobProgress* progress) {
  // A count of 0 means nothing was picked yet, so the texts were typed: they are one file to convert,
  // not an empty list to report as a success.
  const bool typedPair = selectedCount == 0 || selectedCount == 1;
  const EmptiedOnExit emptied(selectedPaths);
  return typedPair ? ConvertTypedPair(sourceText, targetText, sink, progress)
                   : ConvertListed(selectedPaths, sink, progress);
}
