// The UTF-16LE text that benchmark books are made of: real Chinese text when given, else generated.
#ifndef PAGEWISP_BENCH_TEXT_CORPUS_H
#define PAGEWISP_BENCH_TEXT_CORPUS_H

#include <cstdint>
#include <string>
#include <string_view>

class TextCorpus {
public:
  // utf8File empty, or unreadable: generated text (a warning says so).
  explicit TextCorpus(const std::string& utf8File);

  // A name for what the text is, part of the names of cached books.
  const std::string& Name() const { return name_; }
  std::size_t Size() const { return utf16_.size(); }

  // Bytes [offset, offset + length) of the endless repetition of the text. Offsets are kept even,
  // so every piece starts on a code unit.
  std::string Slice(std::uint64_t offset, std::size_t length) const;

private:
  std::string name_;
  std::string utf16_;
};

#endif
