/*
 * Takes a book's text to its file in two stages: TextWriter turns each UTF-16LE block into the
 * asked encoding or passes it through, and TextTarget gathers the bytes into page-sized writes.
 * Surrogate state runs from block to block, so blocks must come in text order. The writer's Finish
 * must precede the target's, because a finished target accepts bytes without writing them.
 */
#include "engine/text_output.h"

#include <cstring>

#include "engine/ebk2_format.h"
#include "engine/file_platform.h"

namespace engine_detail {

// Returns false in every case, so callers can return it directly. They clear the system error
// before their stream calls, so a stale code is not kept as this failure.
bool TextTarget::Failed() noexcept {
  if (error_ == 0) error_ = LastSystemError();
  return false;
}

bool TextTarget::Write(const unsigned char* bytes, std::size_t length) noexcept {
  if (!stream_ || length == 0) return true;
  if (!started_) {
    // The writes go past the stream's buffer, so whatever it holds goes first.
    ClearSystemError();
    if (std::fflush(stream_) != 0) return Failed();
    started_ = true;
  }
  // With a 2-byte mark waiting, a 65536-byte block gives end 65538 and pageEnd 65536: Put sends
  // the mark and 65534 bytes, and the last 2 wait.
  const std::uint64_t end = taken_ + length;
  const std::uint64_t pageEnd = end - end % kPage;
  const std::uint64_t onFile = taken_ - carryLength_;
  // No page boundary lies between the file's end and the carry's, so a piece that reaches one
  // completes a page.
  if (pageEnd > onFile) return Put(bytes, static_cast<std::size_t>(pageEnd - taken_), length);
  if (carryLength_ == 0) {
    std::memcpy(carry_, bytes, length);
    carryLength_ = length;
    taken_ = end;
    return true;
  }
  // A second short piece: both go out now, so that only one piece's end ever waits.
  return Put(bytes, length, length);
}

bool TextTarget::Put(const unsigned char* bytes, std::size_t head, std::size_t length) noexcept {
  ClearSystemError();
  const std::size_t wrote = WriteBoth(stream_, carry_, carryLength_, bytes, head);
  // The carry leads the write, so with 2 bytes waiting a count of 1 means the earlier piece was
  // cut, while 2 or more means only this one was.
  if (wrote < carryLength_ + head) {
    cutEarlier_ = wrote < carryLength_;
    return Failed();
  }
  carryLength_ = length - head;
  std::memcpy(carry_, bytes + head, carryLength_);
  taken_ += length;
  return true;
}

bool TextTarget::Flush() noexcept {
  if (!stream_ || carryLength_ == 0) return true;
  ClearSystemError();
  if (WriteBoth(stream_, carry_, carryLength_, nullptr, 0) < carryLength_) {
    cutEarlier_ = true;
    return Failed();
  }
  carryLength_ = 0;
  return true;
}

bool TextTarget::Finish() noexcept {
  if (!stream_) return true;
  const bool flushed = Flush();
  std::FILE* stream = stream_;
  // Cleared first, so a second Finish, such as the destructor's, does nothing. The stream is
  // closed or flushed even when Flush failed.
  stream_ = nullptr;
  ClearSystemError();
  const bool done = owned_ ? std::fclose(stream) == 0 : std::fflush(stream) == 0;
  return (done || Failed()) && flushed;
}

// When transcoding, this must succeed before WriteBlock or Finish, which fill transcoded_ without
// checking its size.
bool TextWriter::AllocateBuffers() noexcept {
  if (!transcode_) return true;
  if (encoding_ != TextEncoding::Gb18030) return transcoded_.Reserve(Utf8Transcoder::MaxOutputSize(BLOCK_BUFFER_SIZE));
  return gb18030_.Prepare() && transcoded_.Reserve(Gb18030Transcoder::MaxOutputSize(BLOCK_BUFFER_SIZE));
}

bool TextWriter::WriteByteOrderMark() noexcept {
  static const unsigned char kUtf16Le[] = {0xFF, 0xFE};
  static const unsigned char kUtf8[] = {0xEF, 0xBB, 0xBF};
  switch (encoding_) {
    case TextEncoding::Utf16Le: return target_.Write(kUtf16Le, sizeof kUtf16Le);
    case TextEncoding::Utf8Bom: return target_.Write(kUtf8, sizeof kUtf8);
    case TextEncoding::Utf8: break;
    // No mark: GB 18030 has no byte order to tell, and a reader that takes GBK would show the
    // four bytes of U+FEFF (84 31 95 33) as characters.
    case TextEncoding::Gb18030: break;
  }
  return true;
}

bool TextWriter::WriteBlock(const unsigned char* text, std::size_t length) noexcept {
  if (!transcode_) return target_.Write(text, length);
  unsigned char* out = transcoded_.data();
  const std::size_t size = encoding_ == TextEncoding::Gb18030 ? gb18030_.Transcode(text, length, out)
                                                              : utf8Transcoder_.Transcode(text, length, out);
  return target_.Write(out, size);
}

std::size_t TextWriter::TranscodedRoom() const noexcept {
  return encoding_ == TextEncoding::Gb18030 ? Gb18030Transcoder::MaxOutputSize(BLOCK_BUFFER_SIZE)
                                            : Utf8Transcoder::MaxOutputSize(BLOCK_BUFFER_SIZE);
}

bool TextWriter::TranscodeAlone(const unsigned char* text, std::size_t length, unsigned char* out,
                                TranscodedAlone* alone) const noexcept {
  // A local transcoder starts with nothing pending and leaves the members, which the writing
  // thread may be changing, untouched.
  alone->bytes = out;
  if (encoding_ == TextEncoding::Gb18030) {
    Gb18030Transcoder transcoder;
    if (!transcoder.Prepare()) return false;
    alone->size = transcoder.Transcode(text, length, out);
    alone->after = transcoder.Pairing();
  } else {
    Utf8Transcoder transcoder;
    alone->size = transcoder.Transcode(text, length, out);
    alone->after = transcoder.Pairing();
  }
  return true;
}

// If the last block ended on D83D and this one starts with DE00, the lone version begins with
// U+FFFD; transcoding here joins them into U+1F600 instead.
bool TextWriter::WriteBlock(const unsigned char* text, std::size_t length, const TranscodedAlone& alone) noexcept {
  if (!transcode_ || !Pairing().EndsWhole()) return WriteBlock(text, length);
  Pairing().Continue(alone.after);
  return target_.Write(alone.bytes, alone.size);
}

bool TextWriter::Finish() noexcept {
  if (!transcode_) return true;
  unsigned char* out = transcoded_.data();
  const std::size_t size = encoding_ == TextEncoding::Gb18030 ? gb18030_.Finish(out) : utf8Transcoder_.Finish(out);
  return target_.Write(out, size);
}

}  // namespace engine_detail
