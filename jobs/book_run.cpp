#include "jobs/book_run.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/path_rules.h"
#include "jobs/interrupt_cleanup.h"
#include "jobs/ordered_runner.h"
#include "jobs/placement_turns.h"
#include "jobs/run_targets.h"

namespace {

// A book whose conversion ran out of memory outside the engine (which reports its own) fails as
// the engine's own shortage does; whatever it had begun was removed by the destructors.
BookOutcome OutOfMemory() {
  BookOutcome outcome;
  outcome.status = BookStatus::Failed;
  outcome.details.result = CONVERT_ERR_MEMORY;
  outcome.details.fault = ConvertFault::OutOfMemory;
  return outcome;
}

// The run's lines are shown to the interrupt handler while they live, and taken back in a step of
// its own, so the handler never reads them once freed, however the run ends.
class ShownToInterrupt {
public:
  explicit ShownToInterrupt(InPlaceLines& lines) {
    InterruptHold hold;
    ShowInPlaceLines(&lines);
  }
  ~ShownToInterrupt() {
    InterruptHold hold;
    ShowInPlaceLines(nullptr);
  }
  ShownToInterrupt(const ShownToInterrupt&) = delete;
  ShownToInterrupt& operator=(const ShownToInterrupt&) = delete;
};

// One lane per folder that texts go into, as spelled: two spellings of one folder only spread less.
std::vector<std::size_t> FolderLanes(const std::vector<RunBook>& books) {
  std::unordered_map<std::string, std::size_t> lanes;
  std::vector<std::size_t> laneOf;
  laneOf.reserve(books.size());
  for (const RunBook& book : books)
    laneOf.push_back(lanes.try_emplace(ParentFolder(book.target), lanes.size()).first->second);
  return laneOf;
}

}  // namespace

BookRun::BookRun(RunOptions options, RunObserver& observer) : options_(std::move(options)), observer_(observer) {}

RunSummary BookRun::Run(std::vector<RunBook>& books) {
  RunSummary summary;
  // The workers are shared out between the books at once and each book's blocks: one book gets them
  // all, a run of as many books as workers or more converts each book on one thread.
  BookTaskSettings settings = options_.book;
  if (!books.empty() && books.size() < options_.workers)
    settings.blockWorkers = std::max<unsigned>(settings.blockWorkers, options_.workers / static_cast<unsigned>(books.size()));
  const bool writesFiles = settings.WritesFiles();
  if (writesFiles && options_.distinctTargets) {
    AssignTargets(books, options_.workers);
  } else {
    for (RunBook& book : books) book.targetSeenMissing = false;  // only the run's own look says so
  }
  InPlaceLines inPlaceLines(options_.cleanUpOnInterrupt ? books.size() : 0);
  std::optional<ShownToInterrupt> shown;
  if (options_.cleanUpOnInterrupt) {
    InstallInterruptCleanup(options_.programName, books.size());
    shown.emplace(inPlaceLines);
  }
  // Each book in flight holds a slot of the interrupt cleanup table.
  const unsigned workers = std::min(options_.workers, static_cast<unsigned>(kTemporarySlots));
  const std::size_t total = books.size();
  std::vector<char> tried(total, 0);  // each entry written by the one worker of its book
  std::optional<PlacementTurns> turns;
  if (options_.placeInOrder) turns.emplace(total);
  // A failure known anywhere, in placeInOrder: no book starts after it, even while the failing book
  // still waits for its turn to keep its text.
  std::atomic<bool> failureKnown{false};
  OrderedTasks<BookOutcome> tasks;
  // A book waiting for its turn must never hold a worker that an earlier book needs: in order then.
  if (writesFiles && options_.spreadOverFolders && !options_.placeInOrder && workers > 1)
    tasks.lanes = FolderLanes(books);
  tasks.work = [&](std::size_t i) {
    tried[i] = 1;
    CountStartedBook();
    Judgement judgement(turns ? &*turns : nullptr, i);
    BookOutcome outcome;
    bool placed = false;
    std::function<bool(const BookOutcome&)> mayPlace;
    if (turns) {
      mayPlace = [&](const BookOutcome& made) {
        if (made.IsFailure()) failureKnown.store(true);
        return turns->AwaitTurn(i);
      };
    }
    try {
      observer_.Starting(i, total);
      if (options_.cleanUpOnInterrupt && writesFiles) inPlaceLines.Set(i, observer_.InPlaceLine(i, books[i]));
      outcome = RunBookTask(
          books[i], settings,
          [&] {
            CountPlacedText(i);
            placed = true;
          },
          mayPlace);
    } catch (const std::bad_alloc&) {
      outcome = OutOfMemory();
    }
    if (turns && outcome.IsFailure()) failureKnown.store(true);
    judgement.Give(outcome.IsFailure());
    if (!placed) {
      const bool whole = outcome.status == BookStatus::Converted || outcome.status == BookStatus::Tested;
      CountFinishedBook(whole && !outcome.withheld);
    }
    return outcome;
  };
  tasks.stopsRun = [&](const BookOutcome& outcome) {
    if (outcome.DiskFull()) return true;
    const bool atFirstFailure = options_.stop == StopPolicy::AtFirstFailure || options_.placeInOrder;
    return atFirstFailure && outcome.IsFailure();
  };
  tasks.finished = [&](std::size_t finishedCount, std::size_t i) {
    if (options_.placeInOrder) return;  // told at delivery instead, in order
    std::optional<InterruptHold> printing;
    if (options_.cleanUpOnInterrupt) printing.emplace(/*printing=*/true);
    observer_.Finished(finishedCount, total, books[i]);
  };
  // In placeInOrder the books after the first failure are as if never started: withheld, or failed
  // in the shadow of the first, which alone is reported.
  bool deliveredFailure = false;
  tasks.deliver = [&](std::size_t i, BookOutcome&& outcome) {
    if (options_.placeInOrder && deliveredFailure) return;
    deliveredFailure = deliveredFailure || outcome.IsFailure();
    if (options_.placeInOrder && !deliveredFailure) observer_.Finished(i + 1, total, books[i]);
    if (outcome.IsFailure() && summary.failures++ == 0) summary.firstFailure = outcome.details.result;
    if (outcome.DiskFull() && summary.diskFullError == 0) summary.diskFullError = outcome.details.systemError;
    // Its line and its mark are one step for an interrupt, which prints the lines not printed.
    std::optional<InterruptHold> printing;
    if (options_.cleanUpOnInterrupt) printing.emplace(/*printing=*/true);
    observer_.Delivered(i, books[i], outcome);
    if (options_.cleanUpOnInterrupt) inPlaceLines.Printed(i);
  };
  tasks.mayStart = [&] { return !failureKnown.load() && !observer_.StopRequested(); };
  summary.started = RunInOrder(total, workers, tasks);
  const auto firstNotTried = std::find(tried.begin(), tried.end(), 0);
  summary.firstNotTried = static_cast<std::size_t>(firstNotTried - tried.begin());
  summary.triedAfterFirstNotTried = static_cast<std::size_t>(std::count(firstNotTried, tried.end(), 1));
  summary.stopRequested = observer_.StopRequested();
  return summary;
}
