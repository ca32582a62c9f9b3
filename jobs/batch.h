// The loop that both jobs and the command-line converter run over (source, target) pairs.
#ifndef PAGEWISP_JOBS_BATCH_H
#define PAGEWISP_JOBS_BATCH_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/converter.h"

struct BatchItem {
  std::string source;
  std::string target;
};

enum class BatchPolicy { StopAtFirstFailure, KeepGoing };

// Converts one book; ConvertEbk2File unless a caller wants another encoding.
using BookConverter = std::function<ConvertResult(const char* source, const char* target)>;

class BatchObserver {
public:
  virtual ~BatchObserver() = default;
  // Before item `index` of `total`: return false to leave it alone (counted as skipped).
  virtual bool BeforeItem(std::size_t index, std::size_t total, const BatchItem& item) {
    (void)index; (void)total; (void)item;
    return true;
  }
  // After the item was converted, with its result.
  virtual void AfterItem(std::size_t index, std::size_t total, const BatchItem& item, ConvertResult result) {
    (void)index; (void)total; (void)item; (void)result;
  }
};

struct BatchOutcome {
  ConvertResult firstFailure = CONVERT_OK;  // 0 when nothing failed
  std::size_t converted = 0;
  std::size_t failed = 0;
  std::size_t skipped = 0;
};

BatchOutcome RunBatch(const std::vector<BatchItem>& items, BatchPolicy policy,
                      const BookConverter& convert, BatchObserver* observer);

#endif
