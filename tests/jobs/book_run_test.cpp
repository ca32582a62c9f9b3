// The run both front ends share: stop policy, the order its observer hears things in, skipping, a stop
// request, and the books' texts as they land.
#include "jobs/book_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <mutex>
#include <string>
#include <vector>

#include "base/path_rules.h"
#include "engine/converter.h"
#include "jobs/book_selection.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"

namespace {

using nativefiles::BookOf;
using nativefiles::Exists;
using nativefiles::Read;
using nativefiles::TextFileOf;
using nativefiles::Write;

// Logs what the run tells it; asks for a stop when a given book starts, or a listing finds a given count.
class LoggingObserver : public RunObserver {
public:
  // Starting and StopRequested run on the workers' threads, Delivered on the caller's.
  bool StopRequested() override { return stop.load(); }
  void Listed(std::size_t filesFound) override {
    std::lock_guard<std::mutex> lock(mutex);
    listed.push_back(filesFound);
    if (filesFound == stopAtListed) stop = true;
  }
  void Starting(std::size_t index, std::size_t total) override {
    // Appended, away from a false -Wrestrict warning of GCC 12.
    std::string line = "start ";
    line.append(std::to_string(index)).append("/").append(std::to_string(total));
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(line);
    if (index == stopAtStart) stop = true;
  }
  void Delivered(std::size_t index, const RunBook& book, const BookOutcome& outcome) override {
    std::string line = "done ";
    line.append(std::to_string(index)).append(" ").append(std::to_string(outcome.details.result));
    if (outcome.status == BookStatus::Skipped) line.append(" skipped");
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(line);
    targets.push_back(FileNameOf(book.target));
  }

  std::vector<std::string> log;
  std::vector<std::string> targets;
  std::vector<std::size_t> listed;
  std::size_t stopAtStart = SIZE_MAX;
  std::size_t stopAtListed = SIZE_MAX;
  std::atomic<bool> stop{false};
  std::mutex mutex;
};

class BookRunTest : public ::testing::Test {
protected:
  std::string At(const std::string& name) const { return dir_ / name; }

  // Books named a, bad, c, bad2: bad has a block that is no zlib stream (a data fault), bad2 is too
  // short to be a book (a read fault), so the first failure's code tells which was reported.
  std::vector<RunBook> FourBooks() {
    testsupport::BookSpec damaged;
    damaged.packedBlocks = std::vector<std::string>{"not zlib"};
    std::vector<RunBook> books;
    for (const std::string name : {"a", "bad", "c", "bad2"}) {
      Write(At(name + ".ebk2"), name == "bad" ? testsupport::BuildBook(damaged) : name == "bad2" ? "no book" : BookOf(name));
      books.push_back({At(name + ".ebk2"), At(name + ".txt")});
    }
    return books;
  }

  testsupport::TempDir dir_;
};

TEST_F(BookRunTest, StopsAtFirstFailureOrGoesOnAndReportsTheFirst) {
  LoggingObserver stopping;
  std::vector<RunBook> books = FourBooks();
  RunOptions options;
  options.stop = StopPolicy::AtFirstFailure;
  const RunSummary stopped = BookRun(options, stopping).Run(books);
  EXPECT_EQ(stopping.log, (std::vector<std::string>{"start 0/4", "done 0 0", "start 1/4", "done 1 3"}));
  EXPECT_EQ(stopped.firstFailure, CONVERT_ERR_DATA);
  EXPECT_EQ(stopped.started, 2u);
  EXPECT_FALSE(Exists(At("c.txt")));

  LoggingObserver goingOn;
  books = FourBooks();
  const RunSummary all = BookRun(RunOptions{}, goingOn).Run(books);
  EXPECT_EQ(goingOn.log, (std::vector<std::string>{"start 0/4", "done 0 0", "start 1/4", "done 1 3", "start 2/4",
                                                   "done 2 0", "start 3/4", "done 3 2"}));
  EXPECT_EQ(all.firstFailure, CONVERT_ERR_DATA);  // not the later CONVERT_ERR_READ
  EXPECT_EQ(all.started, 4u);
  EXPECT_EQ(Read(At("a.txt")), TextFileOf("a"));
  EXPECT_EQ(Read(At("c.txt")), TextFileOf("c"));
  EXPECT_FALSE(Exists(At("bad.txt")));
}

TEST_F(BookRunTest, EveryWorkerCountDeliversInOrderWithDistinctTargets) {
  for (unsigned workers : {1u, 2u, 4u}) {
    SCOPED_TRACE(workers);
    std::vector<RunBook> books;
    for (int i = 0; i < 12; ++i) {
      const std::string name = std::string("b").append(std::to_string(i)).append(i % 2 == 0 ? ".ebk" : ".ebk2");
      Write(At(name), BookOf(std::to_string(i)));
      books.push_back({At(name), MakeTextFileName(At(name))});
    }
    books.push_back({At("b0.ebk"), MakeTextFileName(At("b0.ebk"))});  // the same book twice wants b0.txt
    LoggingObserver observer;
    RunOptions options;
    options.workers = workers;
    EXPECT_EQ(BookRun(options, observer).Run(books).firstFailure, CONVERT_OK);
    ASSERT_EQ(observer.targets.size(), 13u);
    EXPECT_EQ(observer.targets[0], "b0.txt");
    EXPECT_EQ(observer.targets[12], "b0 (2).txt");
    EXPECT_EQ(books[12].target, At("b0 (2).txt")) << "the caller sees the file written";
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(Read(At(std::string("b").append(std::to_string(i)).append(".txt"))), TextFileOf(std::to_string(i)));
    }
    EXPECT_EQ(Read(At("b0 (2).txt")), TextFileOf("0"));
  }
}

TEST_F(BookRunTest, SkipsExistingTextsAndCountsAMissingBookAsFailed) {
  Write(At("a.ebk2"), BookOf("new"));
  Write(At("a.txt"), "old");
  std::vector<RunBook> books = {{At("a.ebk2"), At("a.txt")}, {At("missing.ebk2"), At("missing.txt")}};
  LoggingObserver observer;
  RunOptions options;
  options.book.skipExisting = true;
  EXPECT_EQ(BookRun(options, observer).Run(books).firstFailure, CONVERT_ERR_OPEN_SOURCE);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start 0/2", "done 0 0 skipped", "start 1/2", "done 1 1"}));
  EXPECT_EQ(Read(At("a.txt")), "old");

  std::vector<RunBook> none;
  EXPECT_EQ(BookRun(RunOptions{}, observer).Run(none).firstFailure, CONVERT_OK);
}

// A stop asked for while a book converts (by the observer or on the run) lets that book finish and
// starts no other; with several workers, none starts once the request is seen.
TEST_F(BookRunTest, StopRequestStartsNoFurtherBook) {
  for (unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(workers);
    std::vector<RunBook> books = FourBooks();
    LoggingObserver observer;
    observer.stopAtStart = 0;
    RunOptions options;
    options.workers = workers;
    const RunSummary summary = BookRun(options, observer).Run(books);
    EXPECT_TRUE(summary.stopRequested);
    EXPECT_LE(summary.started, workers);
    EXPECT_EQ(Read(At("a.txt")), TextFileOf("a"));
    EXPECT_EQ(observer.targets.size(), summary.started) << "every started book is delivered";
  }

  class StopOnStart : public RunObserver {
  public:
    std::size_t started = 0;
    bool stop = false;
    bool StopRequested() override { return stop; }
    void Starting(std::size_t, std::size_t) override {
      ++started;
      stop = true;
    }
  } stopper;
  std::vector<RunBook> books = FourBooks();
  const RunSummary summary = BookRun(RunOptions{}, stopper).Run(books);
  EXPECT_EQ(stopper.started, 1u);
  EXPECT_EQ(summary.started, 1u);
  EXPECT_TRUE(summary.stopRequested);
}

TEST_F(BookRunTest, ListingReportsItsProgressAndEndsAtOnceOnAStop) {
  nativefiles::MakeFolder(At("tree"));
  nativefiles::MakeFolder(At("tree") + nativefiles::kSeparator + "sub");
  for (const char* name : {"1", "2", "3"}) Write(JoinPath(At("tree"), name), "x");
  for (const char* name : {"4", "5", "6"}) Write(JoinPath(JoinPath(At("tree"), "sub"), name), "x");

  LoggingObserver all;
  EXPECT_EQ(ListFilesBelow(At("tree"), all).files.size(), 6u);
  EXPECT_EQ(all.listed, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));

  LoggingObserver stopping;
  stopping.stopAtListed = 2;
  EXPECT_EQ(ListFilesBelow(At("tree"), stopping).files.size(), 2u);
  EXPECT_EQ(stopping.listed, (std::vector<std::size_t>{1, 2}));

  LoggingObserver stopped;
  stopped.stop = true;
  EXPECT_TRUE(ListFilesBelow(At("tree"), stopped).files.empty());
  std::vector<RunBook> books = FourBooks();
  EXPECT_EQ(BookRun(RunOptions{}, stopped).Run(books).started, 0u);
  EXPECT_FALSE(Exists(At("a.txt")));
}

// Throws from Starting, on the worker's thread, for one book.
class ThrowingObserver : public RunObserver {
public:
  explicit ThrowingObserver(bool outOfMemory) : outOfMemory_(outOfMemory) {}
  void Starting(std::size_t index, std::size_t) override {
    if (index != 2) return;
    if (outOfMemory_) throw std::bad_alloc();
    throw std::logic_error("book 2");
  }
  void Delivered(std::size_t index, const RunBook&, const BookOutcome& outcome) override {
    std::lock_guard<std::mutex> lock(mutex);
    delivered.emplace_back(index, outcome);
  }
  std::vector<std::pair<std::size_t, BookOutcome>> delivered;
  std::mutex mutex;

private:
  bool outOfMemory_;
};

// An exception on a worker ended the process through std::terminate, leaving temporary files: out
// of memory is now that book's failure, anything else stops the run and reaches the caller.
TEST_F(BookRunTest, AnExceptionOnAWorkerFailsItsBookOrStopsTheRunWithNothingLeftBehind) {
  for (unsigned workers : {1u, 4u}) {
    for (const bool outOfMemory : {true, false}) {
      SCOPED_TRACE(std::to_string(workers).append(outOfMemory ? " bad_alloc" : " logic_error"));
      std::vector<RunBook> books;
      for (int i = 0; i < 8; ++i) {
        std::string name = "m";
        name.append(std::to_string(i));
        Write(At(name + ".ebk2"), BookOf(name));
        books.push_back({At(name + ".ebk2"), At(name + ".txt")});
      }
      ThrowingObserver observer(outOfMemory);
      RunOptions options;
      options.workers = workers;
      if (outOfMemory) {
        const RunSummary summary = BookRun(options, observer).Run(books);
        EXPECT_EQ(summary.firstFailure, CONVERT_ERR_MEMORY);
        EXPECT_EQ(summary.started, books.size());
        ASSERT_EQ(observer.delivered.size(), books.size());
        const BookOutcome& failed = observer.delivered[2].second;
        EXPECT_EQ(failed.status, BookStatus::Failed);
        EXPECT_EQ(failed.details.fault, ConvertFault::OutOfMemory);
        EXPECT_FALSE(Exists(At("m2.txt")));
        EXPECT_EQ(Read(At("m7.txt")), TextFileOf("m7"));
      } else {
        EXPECT_THROW(BookRun(options, observer).Run(books), std::logic_error);
        // Delivery stops before the book that threw.
        ASSERT_EQ(observer.delivered.size(), 2u);
        EXPECT_EQ(Read(At("m1.txt")), TextFileOf("m1"));
      }
      for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(At("")))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".part"), std::string::npos) << "left behind: " << name;
        if (entry.path().extension() == ".txt") std::filesystem::remove(entry.path());
      }
    }
  }
}

}  // namespace
