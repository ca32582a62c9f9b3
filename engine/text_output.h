// Where a conversion's text goes and in which encoding it gets there.
#ifndef PAGEWISP_ENGINE_TEXT_OUTPUT_H
#define PAGEWISP_ENGINE_TEXT_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/byte_buffer.h"
#include "engine/converter.h"
#include "engine/gb18030_transcoder.h"
#include "engine/utf16_pairing.h"
#include "engine/utf8_transcoder.h"

namespace engine_detail {

// A text file the conversion created and closes, a stream the caller lent and keeps open, or
// nothing at all (every write then succeeds). The first failure's system error is kept.
//
// The text goes out in whole pages of the file where it can: what a piece brings past the last page
// boundary it reaches waits, in a carry of less than a page, and goes out in front of the next
// piece, in the same write. Copying a text into the page cache costs about a third more when every
// write starts and ends inside a page, as every block would behind the 2-byte byte-order mark. At
// most one piece's end waits at a time, so a failure can cut only the piece before the failing one.
class TextTarget {
public:
  TextTarget() = default;
  static TextTarget Owning(std::FILE* created) noexcept { return TextTarget(created, true); }
  static TextTarget Borrowing(std::FILE* lent) noexcept { return TextTarget(lent, false); }
  ~TextTarget() { Finish(); }
  // Only before the first write: the carry is not moved.
  TextTarget(TextTarget&& other) noexcept : stream_(other.stream_), owned_(other.owned_), error_(other.error_) {
    other.stream_ = nullptr;
  }
  TextTarget(const TextTarget&) = delete;
  TextTarget& operator=(const TextTarget&) = delete;
  TextTarget& operator=(TextTarget&&) = delete;

  // False when the target failed; CutEarlierPiece then tells whether the piece before this one,
  // whose end was still waiting, lost bytes as well.
  bool Write(const unsigned char* bytes, std::size_t length) noexcept;
  // Writes out what waits; false as Write.
  bool Flush() noexcept;
  bool CutEarlierPiece() const noexcept { return cutEarlier_; }
  // Bytes taken so far, those waiting included.
  std::uint64_t Taken() const noexcept { return taken_; }
  // Writes out what waits, then closes a created file or flushes a lent stream: all of it is part
  // of writing the text.
  bool Finish() noexcept;
  int systemError() const noexcept { return error_; }

private:
  static constexpr std::size_t kPage = 4096;
  TextTarget(std::FILE* stream, bool owned) noexcept : stream_(stream), owned_(owned) {}
  bool Failed() noexcept;
  // Writes the carry and the first head bytes of the piece; the rest of it becomes the carry.
  bool Put(const unsigned char* bytes, std::size_t head, std::size_t length) noexcept;

  std::FILE* stream_ = nullptr;
  bool owned_ = false;
  int error_ = 0;
  bool started_ = false;  // the stream's own buffer was emptied before the first write
  bool cutEarlier_ = false;
  std::uint64_t taken_ = 0;
  std::size_t carryLength_ = 0;  // the end of the last piece, when not 0
  unsigned char carry_[kPage];
};

// A block's text transcoded on its own, as if the text before it ended on a whole code point: done
// by the thread that inflated the block, so that the one thread that writes does not transcode too.
struct TranscodedAlone {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  Utf16Pairing after;  // what waits at the block's end, and what was counted in it
};

// Writes the book's text in the asked encoding, block by block.
class TextWriter {
public:
  TextWriter(TextTarget& target, TextEncoding encoding, bool transcode) noexcept
      : target_(target), encoding_(encoding), transcode_(transcode && encoding != TextEncoding::Utf16Le) {}

  bool AllocateBuffers() noexcept;
  bool WriteByteOrderMark() noexcept;
  // The UTF-16LE bytes go out untouched, straight from the text buffer.
  bool WriteBlock(const unsigned char* text, std::size_t length) noexcept;

  // Whether the text is transcoded, and the room TranscodeAlone needs for a block.
  bool Transcodes() const noexcept { return transcode_; }
  std::size_t TranscodedRoom() const noexcept;
  // Transcodes a block on its own into out (TranscodedRoom bytes); on any thread, while this
  // writer writes. False when it cannot (out of memory): the writer then transcodes the block.
  bool TranscodeAlone(const unsigned char* text, std::size_t length, unsigned char* out,
                      TranscodedAlone* alone) const noexcept;
  // As WriteBlock, taking the block as it was transcoded alone whenever the text before it ended on
  // a whole code point, which gives the same bytes; otherwise the block is transcoded here.
  bool WriteBlock(const unsigned char* text, std::size_t length, const TranscodedAlone& alone) noexcept;
  // Ends the text where it stands: what waits for the next block (half a surrogate pair, an odd
  // byte) becomes U+FFFD. Writing may go on afterwards, as after a block left out.
  bool Finish() noexcept;
  // The U+FFFD written for UTF-16 that is not well formed (none when the text stays UTF-16LE).
  const Utf16Pairing& Transcoder() const noexcept {
    return encoding_ == TextEncoding::Gb18030 ? gb18030_.Pairing() : utf8Transcoder_.Pairing();
  }

private:
  Utf16Pairing& Pairing() noexcept {
    return encoding_ == TextEncoding::Gb18030 ? gb18030_.Pairing() : utf8Transcoder_.Pairing();
  }

  TextTarget& target_;
  TextEncoding encoding_;
  bool transcode_;
  Utf8Transcoder utf8Transcoder_;
  Gb18030Transcoder gb18030_;
  ByteBuffer transcoded_;
};

}  // namespace engine_detail

#endif
