/*
 * Takes the pairs in order, asks the observer before each one, tells it the result after, and
 * tallies the outcome. A skipped pair reaches neither the converter nor AfterItem.
 */
#include "jobs/batch.h"

BatchOutcome RunBatch(const std::vector<BatchItem>& items, BatchPolicy policy,
                      const BookConverter& convert, BatchObserver* observer) {
  BatchOutcome outcome;
  const std::size_t total = items.size();
  for (std::size_t index = 0; index < total; ++index) {
    const BatchItem& item = items[index];
    if (observer != nullptr && !observer->BeforeItem(index, total, item)) {
      ++outcome.skipped;
      continue;
    }
    const ConvertResult result = convert ? convert(item.source.c_str(), item.target.c_str())
                                         : ConvertEbk2File(item.source.c_str(), item.target.c_str());
    if (observer != nullptr) observer->AfterItem(index, total, item, result);
    if (result == CONVERT_OK) {
      ++outcome.converted;
      continue;
    }
    ++outcome.failed;
    // Keeps the earliest code: under KeepGoing, two failed items leave the first one's code here
    // and failed at 2.
    if (outcome.firstFailure == CONVERT_OK) outcome.firstFailure = result;
    if (policy == BatchPolicy::StopAtFirstFailure) break;
  }
  return outcome;
}
