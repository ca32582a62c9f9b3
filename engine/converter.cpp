#include "engine/converter.h"

#include <cstdio>
#include <memory>
#include <new>

#include "engine/byte_buffer.h"
#include "engine/ebk2_format.h"
#include "engine/ebk2_read_scratch.h"
#include "engine/file_platform.h"
#include "engine/utf8_transcoder.h"

namespace {

struct SourceCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using SourceStream = std::unique_ptr<std::FILE, SourceCloser>;

// The target's close is part of writing it, so its outcome is kept rather than dropped.
class TargetStream {
public:
  explicit TargetStream(std::FILE* stream) : stream_(stream) {}
  ~TargetStream() { Close(); }
  TargetStream(const TargetStream&) = delete;
  TargetStream& operator=(const TargetStream&) = delete;

  bool Write(const unsigned char* bytes, std::size_t length) {
    return length == 0 || std::fwrite(bytes, 1, length, stream_) == length;
  }
  bool Close() {
    if (!stream_) return true;
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    return closed;
  }

private:
  std::FILE* stream_;
};

// Writes the book's text in the asked encoding, block by block.
class TextWriter {
public:
  TextWriter(TargetStream& target, TextEncoding encoding) : target_(target), encoding_(encoding) {}

  bool AllocateBuffers() {
    return encoding_ == TextEncoding::Utf16Le ||
           utf8_.Reserve(engine_detail::Utf8Transcoder::MaxOutputSize(BLOCK_BUFFER_SIZE));
  }

  bool WriteByteOrderMark() {
    static const unsigned char kUtf16Le[] = {0xFF, 0xFE};
    static const unsigned char kUtf8[] = {0xEF, 0xBB, 0xBF};
    switch (encoding_) {
      case TextEncoding::Utf16Le: return target_.Write(kUtf16Le, sizeof kUtf16Le);
      case TextEncoding::Utf8Bom: return target_.Write(kUtf8, sizeof kUtf8);
      case TextEncoding::Utf8: break;
    }
    return true;
  }

  // The UTF-16LE bytes go out untouched, straight from the text buffer.
  bool WriteBlock(const unsigned char* text, std::size_t length) {
    if (encoding_ == TextEncoding::Utf16Le) return target_.Write(text, length);
    return target_.Write(utf8_.data(), transcoder_.Transcode(text, length, utf8_.data()));
  }

  bool Finish() {
    if (encoding_ == TextEncoding::Utf16Le) return true;
    return target_.Write(utf8_.data(), transcoder_.Finish(utf8_.data()));
  }

private:
  TargetStream& target_;
  TextEncoding encoding_;
  engine_detail::Utf8Transcoder transcoder_;
  engine_detail::ByteBuffer utf8_;
};

// Reads the blocks and hands their text to the writer; the target exists from here on.
ConvertResult WriteText(std::FILE* source, const Ebk2Header& header, const Ebk2BlockEntry* blocks,
                        Ebk2ReadScratch& scratch, TargetStream& target, TextEncoding encoding) {
  engine_detail::ByteBuffer text;
  TextWriter writer(target, encoding);
  if (!text.Reserve(BLOCK_BUFFER_SIZE) || !writer.AllocateBuffers()) return CONVERT_ERR_MEMORY;
  if (!writer.WriteByteOrderMark()) return CONVERT_ERR_WRITE;
  for (int i = 0; i < header.blockCount; ++i) {
    std::size_t textLength = BLOCK_BUFFER_SIZE;
    ConvertResult rc = ReadEbk2Block(source, header, blocks[i], text.data(), &textLength, &scratch);
    if (rc != CONVERT_OK) {
      // The text written so far ends as it would if the book ended there.
      writer.Finish();
      return rc;
    }
    if (!writer.WriteBlock(text.data(), textLength)) return CONVERT_ERR_WRITE;
  }
  return writer.Finish() ? CONVERT_OK : CONVERT_ERR_WRITE;
}

ConvertResult Convert(const char* sourcePath, const char* targetPath, TextEncoding encoding) {
  SourceStream source(std::fopen(sourcePath, "rb"));
  if (!source) return CONVERT_ERR_OPEN_SOURCE;
  // Every read is one whole piece into its own buffer, so a stream buffer would only add a copy.
  std::setvbuf(source.get(), nullptr, _IONBF, 0);

  Ebk2Header header;
  if (ConvertResult rc = ReadEbk2Header(source.get(), &header); rc != CONVERT_OK) return rc;
  if (header.blockCount < 0) return CONVERT_ERR_MEMORY;  // a negative table size is never granted

  std::unique_ptr<Ebk2BlockEntry[]> blocks(new (std::nothrow) Ebk2BlockEntry[static_cast<std::size_t>(header.blockCount)]);
  if (!blocks) return CONVERT_ERR_MEMORY;
  Ebk2ReadScratch scratch;
  if (ConvertResult rc = ReadEbk2Index(source.get(), header, nullptr, blocks.get(), &scratch); rc != CONVERT_OK)
    return rc;

  // Creating the target would empty the book that is still being read.
  if (engine_detail::IsSameFile(source.get(), targetPath)) return CONVERT_ERR_OPEN_TARGET;
  std::FILE* created = std::fopen(targetPath, "wb");
  if (!created) return CONVERT_ERR_OPEN_TARGET;
  TargetStream target(created);
  // Blocks are written whole, straight from their buffers.
  std::setvbuf(created, nullptr, _IONBF, 0);

  ConvertResult rc = WriteText(source.get(), header, blocks.get(), scratch, target, encoding);
  if (!target.Close() && rc == CONVERT_OK) rc = CONVERT_ERR_WRITE;
  return rc;
}

}  // namespace

ConvertResult ConvertEbk2File(const char* sourcePath, const char* targetPath) {
  return Convert(sourcePath, targetPath, TextEncoding::Utf16Le);
}

ConvertResult ConvertEbk2File(const char* sourcePath, const char* targetPath, TextEncoding encoding) {
  return Convert(sourcePath, targetPath, encoding);
}
