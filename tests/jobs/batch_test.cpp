/*
 * Checks how a batch run treats failures, skipped items and an absent converter. A fake converter
 * logs its calls and takes each result from the source name, so the tests can compare the calls
 * made with the counts in the outcome. An observer that vetoes one item shows the order of its
 * callbacks around each conversion.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/batch.h"

namespace {

// Fails every source whose name starts with "bad" with the code after it; logs what it was asked.
struct FakeConverter {
  // A pointer, so the const call operator can append and copies of the converter share the test's
  // log.
  std::vector<std::string>* calls;
  ConvertResult operator()(const char* source, const char* target) const {
    calls->push_back(std::string(source) + ">" + target);
    const std::string name(source);
    // For "bad3", substr(3) is "3" and the result is 3. A source starting with "bad" needs a
    // number after it, as std::stoi throws without one.
    return name.rfind("bad", 0) == 0 ? std::stoi(name.substr(3)) : CONVERT_OK;
  }
};

const std::vector<BatchItem> kItems = {{"a", "a.txt"}, {"bad3", "b.txt"}, {"c", "c.txt"}, {"bad4", "d.txt"}};

TEST(RunBatchTest, StopsAtFirstFailureOrKeepsGoingAndReportsTheFirst) {
  std::vector<std::string> calls;
  const BatchOutcome stopped = RunBatch(kItems, BatchPolicy::StopAtFirstFailure, FakeConverter{&calls}, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"a>a.txt", "bad3>b.txt"}));
  EXPECT_EQ(stopped.firstFailure, 3);
  EXPECT_EQ(stopped.converted, 1u);
  // Items after the stop count neither as converted nor as failed: 1 + 1 of the 4.
  EXPECT_EQ(stopped.failed, 1u);

  calls.clear();
  const BatchOutcome kept = RunBatch(kItems, BatchPolicy::KeepGoing, FakeConverter{&calls}, nullptr);
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_EQ(kept.firstFailure, 3);  // not the later 4
  EXPECT_EQ(kept.converted, 2u);
  EXPECT_EQ(kept.failed, 2u);
}

class LoggingObserver : public BatchObserver {
public:
  bool BeforeItem(std::size_t index, std::size_t total, const BatchItem& item) override {
    log.push_back("before " + std::to_string(index) + "/" + std::to_string(total) + " " + item.source);
    // Returning false skips the item: neither the converter nor AfterItem is called for "c", yet
    // the later index stays 3.
    return item.source != "c";
  }
  void AfterItem(std::size_t index, std::size_t, const BatchItem&, ConvertResult result) override {
    log.push_back("after " + std::to_string(index) + " " + std::to_string(result));
  }
  std::vector<std::string> log;
};

TEST(RunBatchTest, ObserverSeesEveryItemAndCanSkipOne) {
  std::vector<std::string> calls;
  LoggingObserver observer;
  const BatchOutcome outcome = RunBatch(kItems, BatchPolicy::KeepGoing, FakeConverter{&calls}, &observer);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"before 0/4 a", "after 0 0", "before 1/4 bad3", "after 1 3",
                                                    "before 2/4 c", "before 3/4 bad4", "after 3 4"}));
  EXPECT_EQ(calls.size(), 3u);  // the skipped item never reaches the converter
  EXPECT_EQ(outcome.skipped, 1u);
  EXPECT_EQ(outcome.converted, 1u);
  EXPECT_EQ(outcome.failed, 2u);
}

TEST(RunBatchTest, EmptyConverterMeansTheEngine) {
  const std::vector<BatchItem> items = {{"no such book.ebk", "no such book.txt"}};
  EXPECT_EQ(RunBatch(items, BatchPolicy::StopAtFirstFailure, BookConverter{}, nullptr).firstFailure,
            CONVERT_ERR_OPEN_SOURCE);
  // With no items nothing can fail, so the first failure stays CONVERT_OK.
  EXPECT_EQ(RunBatch({}, BatchPolicy::StopAtFirstFailure, BookConverter{}, nullptr).firstFailure, CONVERT_OK);
}

}  // namespace
