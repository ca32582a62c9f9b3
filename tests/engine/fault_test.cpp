// Damaged books and hostile targets: every failure must be a clean code and leave the target
// in the state the converter documents (absent, untouched, or FF FE and the blocks before the fault).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>
#endif

#include "engine/converter.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

using testsupport::BlockPlacement;
using testsupport::BookSpec;
using testsupport::FileExists;
using testsupport::kUtf16LeBom;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::string kEarlierText = "an earlier text file";

// A few blocks of real text, one of them empty, so that cuts land in every kind of piece.
struct SmallBook {
  std::string bytes;
  std::vector<std::string> blocks;
  std::vector<BlockPlacement> placements;
  std::size_t indexEnd;  // first byte after the packed index

  std::string TextBefore(std::size_t block) const {
    std::string text = kUtf16LeBom;
    for (std::size_t i = 0; i < block; ++i) text += blocks[i];
    return text;
  }
};

SmallBook MakeSmallBook(bool reverseBlockOrder) {
  BookSpec recipe;
  std::string text = testsupport::Utf16Le(testsupport::SampleChineseText());
  recipe.blocks = testsupport::SplitBlocks(text, 128);
  recipe.blocks.insert(recipe.blocks.begin() + 1, std::string());
  recipe.chapterCount = 2;
  recipe.reverseBlockOrder = reverseBlockOrder;
  SmallBook book{testsupport::BuildBook(recipe), recipe.blocks, {}, 0};
  book.placements = testsupport::LocateBlocks(book.bytes);
  book.indexEnd = book.placements.front().filePosition;
  for (const auto& p : book.placements) book.indexEnd = std::min<std::size_t>(book.indexEnd, p.filePosition);
  return book;
}

bool IsCleanCode(ConvertResult r) {
  return r == CONVERT_OK || r == CONVERT_ERR_READ || r == CONVERT_ERR_DATA || r == CONVERT_ERR_MEMORY;
}

// Runs the converter twice on a damaged book: onto no target, and onto an existing text file.
struct Outcome {
  ConvertResult onFresh;
  ConvertResult onExisting;
  bool freshCreated;
  std::string fresh;     // the new target's bytes
  std::string existing;  // the existing target's bytes afterwards
};

Outcome ConvertTwice(const TempDir& dir, const std::string& bytes) {
  const std::string source = dir / "book.ebk2";
  const std::string fresh = dir / "fresh.txt";
  const std::string existing = dir / "existing.txt";
  WriteFile(source, bytes);
  std::filesystem::remove(fresh);
  WriteFile(existing, kEarlierText);
  Outcome out{};
  out.onFresh = ConvertEbk2File(source.c_str(), fresh.c_str());
  out.onExisting = ConvertEbk2File(source.c_str(), existing.c_str());
  out.freshCreated = FileExists(fresh);
  if (out.freshCreated) out.fresh = ReadFile(fresh);
  out.existing = ReadFile(existing);
  return out;
}

class TruncationTest : public testing::TestWithParam<bool> {};

TEST_P(TruncationTest, EveryCutGivesReadErrorAndKeepsOnlyWholeBlocks) {
  const SmallBook book = MakeSmallBook(GetParam());
  TempDir dir;
  for (std::size_t cut = 0; cut < book.bytes.size(); ++cut) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut) + " of " + std::to_string(book.bytes.size()));
    const Outcome out = ConvertTwice(dir, book.bytes.substr(0, cut));
    ASSERT_EQ(out.onFresh, CONVERT_ERR_READ);
    ASSERT_EQ(out.onExisting, CONVERT_ERR_READ);
    if (cut < book.indexEnd) {
      ASSERT_FALSE(out.freshCreated) << "target created before the index was read";
      ASSERT_EQ(out.existing, kEarlierText) << "existing target touched before the index was read";
      continue;
    }
    // The text holds every block, in table order, up to the first one that the cut reaches into.
    std::size_t whole = 0;
    while (whole < book.placements.size() &&
           book.placements[whole].filePosition + book.placements[whole].packedSize <= cut)
      ++whole;
    ASSERT_TRUE(out.freshCreated);
    ASSERT_EQ(out.fresh, book.TextBefore(whole));
    ASSERT_EQ(out.existing, book.TextBefore(whole));
  }
}

INSTANTIATE_TEST_SUITE_P(Books, TruncationTest, testing::Bool(), [](const testing::TestParamInfo<bool>& book) {
  return std::string(book.param ? "BlocksStoredInReverse" : "BlocksStoredInTableOrder");
});

TEST(BitFlipTest, EveryFlipInHeaderAndIndexGivesCleanCodeAndDocumentedTarget) {
  const SmallBook book = MakeSmallBook(false);
  const std::string whole = book.TextBefore(book.blocks.size());
  auto isField = [](std::size_t at) { return (at >= 80 && at < 84) || (at >= 88 && at < 92); };
  TempDir dir;
  for (std::size_t at = 0; at < book.indexEnd; ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit));
      std::string damaged = book.bytes;
      damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
      const Outcome out = ConvertTwice(dir, damaged);
      ASSERT_TRUE(IsCleanCode(out.onFresh)) << out.onFresh;
      ASSERT_EQ(out.onFresh, out.onExisting);
      if (at < 104 && !isField(at)) {
        // Bytes of the header that are not read must not change anything.
        ASSERT_EQ(out.onFresh, CONVERT_OK);
        ASSERT_EQ(out.fresh, whole);
        continue;
      }
      if (out.onFresh == CONVERT_OK) {
        ASSERT_EQ(out.fresh, whole) << "a damaged book converted to other text";
      } else if (!out.freshCreated) {
        ASSERT_EQ(out.existing, kEarlierText);
      } else {
        // Only a block can fail after the target exists: what is there is a prefix of the text.
        ASSERT_GE(at, 80u) << "a header byte that is not read reached the blocks";
        ASSERT_LT(at, 104u) << "a damaged index was accepted far enough to create the target";
        ASSERT_EQ(out.fresh.compare(0, 2, kUtf16LeBom), 0);
        ASSERT_EQ(whole.compare(0, out.fresh.size(), out.fresh), 0);
        ASSERT_LT(out.fresh.size(), whole.size());
      }
    }
  }
}

TEST(TargetFaultTest, TargetThatIsAFolderIsRefusedAndLeftAlone) {
  TempDir dir;
  const std::string source = dir / "book.ebk2";
  const std::string folder = dir / "book.txt";
  const SmallBook book = MakeSmallBook(false);
  WriteFile(source, book.bytes);
  std::filesystem::create_directory(folder);
  WriteFile(folder + "/inside.txt", kEarlierText);

  EXPECT_EQ(ConvertEbk2File(source.c_str(), folder.c_str()), CONVERT_ERR_OPEN_TARGET);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(ReadFile(folder + "/inside.txt"), kEarlierText);
  EXPECT_EQ(ReadFile(source), book.bytes);
}

#ifndef _WIN32

// Books whose text fits the stdio buffer fail only when it is flushed; larger ones fail while writing.
TEST(TargetFaultTest, FullDeviceIsAWriteFailure) {
  const std::string text = testsupport::Utf16Le(testsupport::SampleChineseText());
  std::string large;
  while (large.size() < 300000) large += text;
  TempDir dir;
  for (const std::string* t : std::initializer_list<const std::string*>{&text, &large}) {
    SCOPED_TRACE(std::to_string(t->size()) + " bytes of text");
    BookSpec recipe;
    recipe.blocks = testsupport::SplitBlocks(*t);
    WriteFile(dir / "book.ebk2", testsupport::BuildBook(recipe));
    EXPECT_EQ(ConvertEbk2File((dir / "book.ebk2").c_str(), "/dev/full"), CONVERT_ERR_WRITE);
  }
}

// A tmpfs of a few pages, unmounted (lazily, so a failed test cannot leave it busy) when done.
class SmallTmpfs {
public:
  explicit SmallTmpfs(const std::string& where) : where_(where) {
    std::filesystem::create_directory(where_);
    mounted_ = geteuid() == 0 && mount("pagewisp-test", where_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return mounted_; }

private:
  std::string where_;
  bool mounted_ = false;
};

TEST(TargetFaultTest, FullFileSystemIsAWriteFailureAndKeepsWhatWasWritten) {
  TempDir dir;
  SmallTmpfs disk(dir / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root and the right to mount)";

  std::string text;
  while (text.size() < 256 * 1024) text += testsupport::Utf16Le(testsupport::SampleChineseText());
  BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(text);
  WriteFile(dir / "book.ebk2", testsupport::BuildBook(recipe));
  const std::string target = dir / "disk/book.txt";

  EXPECT_EQ(ConvertEbk2File((dir / "book.ebk2").c_str(), target.c_str()), CONVERT_ERR_WRITE);
  const std::string kept = ReadFile(target);
  const std::string whole = kUtf16LeBom + text;
  EXPECT_LT(kept.size(), whole.size());
  EXPECT_EQ(whole.compare(0, kept.size(), kept), 0) << "the kept part is not the start of the text";
}

#endif

}  // namespace
