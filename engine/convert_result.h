// What a conversion can come to, at the bottom of the engine: the result codes callers test, and
// the step and fault that say where and why it failed. Every reading step speaks in these terms,
// so none of them needs the converter's header.
#ifndef PAGEWISP_ENGINE_CONVERT_RESULT_H
#define PAGEWISP_ENGINE_CONVERT_RESULT_H

// 0 is success; every other value names the kind of failure.
typedef int ConvertResult;

inline constexpr ConvertResult CONVERT_OK = 0;
inline constexpr ConvertResult CONVERT_ERR_OPEN_SOURCE = 1;  // the book cannot be opened
inline constexpr ConvertResult CONVERT_ERR_READ = 2;         // the book ends before a piece does
inline constexpr ConvertResult CONVERT_ERR_DATA = 3;         // a packed stream or the index is corrupt
inline constexpr ConvertResult CONVERT_ERR_OPEN_TARGET = 4;  // the text file cannot be created
inline constexpr ConvertResult CONVERT_ERR_WRITE = 5;        // the text file cannot be written whole
inline constexpr ConvertResult CONVERT_ERR_MEMORY = 6;       // out of memory, or inflated data too long

// The step a conversion was at when it failed.
enum class ConvertStep {
  None,          // nothing failed
  OpenSource,    // opening the book
  Header,        // reading the 104-byte header
  Index,         // reading or inflating the index
  Block,         // reading or inflating block blockIndex of blockCount
  CreateTarget,  // creating the text file
  WriteTarget,   // writing or closing the text file
  Recheck,       // after the last read: the book is asked whether it stayed as it was
};

// What went wrong, in the terms a user is told.
enum class ConvertFault {
  None,
  NotRegularFile,    // the book is a folder, a FIFO, a device...: refused without blocking
  SameFile,          // the text file would be the book itself
  SystemError,       // the operating system refused; systemError says why
  FileEndsEarly,     // the file ends before the piece it names
  NotZlib,           // the stream does not start as zlib data; for the index also when the file ends
                     // inside it and what stands at position 104 starts no zlib stream (a file that
                     // is something else: its code stays CONVERT_ERR_READ)
  PresetDictionary,  // the stream is zlib data that asks for a preset dictionary, which no book supplies
  ChecksumMismatch,  // the stream inflates, but its checksum does not match
  StreamEndsEarly,   // the stream stops before its end
  CorruptStream,     // the deflate data is invalid
  TooLong,           // it inflates to more than its room (a block's 65536 bytes, the index's two tables)
  IndexTooShort,     // the index inflates to fewer bytes than its two tables need
  NegativeCount,     // the header counts a negative number of chapters or blocks
  OutOfMemory,       // an allocation failed
  TargetIsFolder,    // the text file's name is taken by a folder, which a text never replaces
  ChangedWhileRead,  // the book's size or modification time moved while it was read: its text
                     // may mix two versions of it
};

// What a file that fails as early as its header or index looks like instead, judged by a small
// table of magic numbers and the look of its first bytes: a guess, for the user's sake only.
enum class FileKind {
  Unknown,    // nothing recognised (or the file may well be an EBK2 book)
  Empty,      // no bytes at all
  Jpeg,
  Png,
  Gif,
  WebP,
  Pdf,
  Epub,       // a ZIP archive whose first entry names the EPUB media type
  Zip,
  Rar,
  SevenZip,
  Gzip,
  Mobi,
  Utf16Text,  // begins with a UTF-16 byte-order mark (a converted text, say)
  Text,       // no control bytes but line ends and tabs among its first bytes
};

#endif
