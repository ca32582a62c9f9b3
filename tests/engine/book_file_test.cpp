// Reads of a book through its first piece, held in memory, and past it: every read gives the file's
// own bytes, wherever it starts and ends, and a read past the end says so.
#include "engine/book_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ebk2_builder.h"

namespace {

using engine_detail::ReadAtResult;

std::string Bytes(std::size_t length) {
  std::string bytes(length, '\0');
  std::uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST(BookFile, ReadsGiveTheFilesBytesInsideAcrossAndPastItsFirstPiece) {
  testsupport::TempDir dir;
  const std::string path = dir / "book.ebk2";
  // Longer than the piece read at once (64 KiB), so reads run across its end.
  const std::string bytes = Bytes(200 * 1024);
  testsupport::WriteFile(path, bytes);
  struct Case {
    const char* what;
    std::uint64_t position;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"the header", 0, 104},
      {"inside the first piece", 1000, 5000},
      {"up to the first piece's last byte", 65536 - 10, 10},
      {"across the first piece's end", 65536 - 10, 20},
      {"past the first piece", 100000, 30000},
      {"up to the file's end", bytes.size() - 7, 7},
  };
  // Asked in this order and again backwards, so the first read is once inside the piece and once past it.
  for (const bool backwards : {false, true}) {
    engine_detail::SourceOpenFailure failure;
    BookFile book = BookFile::Open(path.c_str(), &failure);
    ASSERT_TRUE(book.IsOpen());
    for (std::size_t n = 0; n < cases.size(); ++n) {
      const Case& c = cases[backwards ? cases.size() - 1 - n : n];
      SCOPED_TRACE(c.what);
      std::string got(c.length, '\0');
      ASSERT_EQ(book.ReadAt(c.position, reinterpret_cast<unsigned char*>(got.data()), c.length), ReadAtResult::Whole);
      EXPECT_EQ(got, bytes.substr(c.position, c.length));
    }
    unsigned char past[16];
    EXPECT_EQ(book.ReadAt(bytes.size() - 8, past, sizeof past), ReadAtResult::FileEnded);
    EXPECT_EQ(book.ReadUpTo(bytes.size() - 8, past, sizeof past), 8);
    EXPECT_EQ(book.ReadUpTo(bytes.size() + 100, past, sizeof past), 0);
  }
}

TEST(BookFile, SmallBookReadInOneGoStillReadsSequentially) {
  testsupport::TempDir dir;
  const std::string path = dir / "small.ebk2";
  const std::string bytes = Bytes(1000);
  testsupport::WriteFile(path, bytes);
  engine_detail::SourceOpenFailure failure;
  BookFile book = BookFile::Open(path.c_str(), &failure);
  ASSERT_TRUE(book.IsOpen());
  std::string header(104, '\0');
  std::string rest(1000 - 104, '\0');
  ASSERT_EQ(book.Read(reinterpret_cast<unsigned char*>(header.data()), header.size()), ReadAtResult::Whole);
  ASSERT_EQ(book.Read(reinterpret_cast<unsigned char*>(rest.data()), rest.size()), ReadAtResult::Whole);
  EXPECT_EQ(header + rest, bytes);
  unsigned char one;
  EXPECT_EQ(book.Read(&one, 1), ReadAtResult::FileEnded);
  EXPECT_EQ(book.Position(), 1000u);
}

}  // namespace
