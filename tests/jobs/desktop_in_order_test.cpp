// The desktop converts several books at once yet must end exactly as one book at a time: the texts of
// the books before the first failing one (in the job's order) in place, the failing book's kept text
// as before, no text of a later book (an older file of its name untouched), one message, its code.
// The failing book is slow (many blocks, the last one damaged), so later books are whole in their
// temporary files before the failure is known: placed at once, they would show.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/folder_enumeration.h"
#include "base/path_rules.h"
#include "engine/converter.h"
#include "jobs/desktop_job.h"
#include "jobs/temporary_target.h"
#include "tests/jobs/desktop_jobs.h"
#include "tests/jobs/native_files.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

using nativefiles::Exists;
using nativefiles::Read;
using nativefiles::TextFileOf;
using nativefiles::Write;

constexpr int kSlowBlocks = 160;

std::string BlockText(int i) { return testsupport::Utf16Le("第" + std::to_string(i) + "块。" + std::string(16000, 'x')); }

// kSlowBlocks blocks that read, then one that is no zlib stream.
const std::string& SlowDamagedBook() {
  static const std::string book = [] {
    testsupport::BookSpec recipe;
    std::vector<std::string> packed;
    for (int i = 0; i < kSlowBlocks; ++i) packed.push_back(testsupport::Deflate(BlockText(i)));
    packed.push_back("not zlib");
    recipe.packedBlocks = packed;
    return testsupport::BuildBook(recipe);
  }();
  return book;
}

// What the slow book leaves where no file of its name stood: FF FE and every block before the damage.
const std::string& SlowBookBegunText() {
  static const std::string text = [] {
    std::string bytes = testsupport::kUtf16LeBom;
    for (int i = 0; i < kSlowBlocks; ++i) bytes += BlockText(i);
    return bytes;
  }();
  return text;
}

// Its first block reads, its second is no zlib stream: fails at once.
std::string QuickDamagedBook() {
  testsupport::BookSpec recipe;
  recipe.packedBlocks = std::vector<std::string>{testsupport::Deflate(testsupport::Utf16Le("丁")), "not zlib"};
  return testsupport::BuildBook(recipe);
}

// prefix and the number, appended: GCC 12 warns falsely (-Wrestrict) on "b" + std::to_string(i).
std::string Named(const char* prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

std::string TextOfBook(const std::string& name) { return "书" + name + "。"; }

void ExpectNoTemporaryFileIn(const std::string& folder) {
  for (const std::string& name : NamesIn(folder)) EXPECT_FALSE(HasTemporaryNameForm(name)) << "left behind: " << name;
}

// Records, at each count of books done, whether every one of them had its text in place then.
class CountingSink : public RecordingSink {
public:
  void Finished(std::size_t finishedCount, std::size_t, const RunBook&) override {
    counts.push_back(finishedCount);
    for (std::size_t i = 0; i < finishedCount; ++i) {
      if (!Exists(Books()[i].target)) countedBeforePlaced = true;
    }
  }
  std::vector<std::size_t> counts;
  bool countedBeforePlaced = false;
};

// 1, 2 and every core: one at a time is the outcome the others must match.
std::vector<unsigned> WorkerCounts() { return {1u, 2u, std::max(3u, std::thread::hardware_concurrency())}; }

class DesktopInOrderTest : public ::testing::TestWithParam<unsigned> {
protected:
  void SetUp() override { sink_.workers = GetParam(); }
  std::string Book(const std::string& folder, const std::string& name) {
    const std::string path = JoinPath(folder, name + ".ebk2");
    Write(path, nativefiles::BookOf(TextOfBook(name)));
    return path;
  }

  testsupport::TempDir dir_;
  CountingSink sink_;
};

TEST_P(DesktopInOrderTest, PickFailingInTheMiddlePlacesTheBooksBeforeItAndNoneAfter) {
  constexpr int kBooks = 40;
  constexpr int kFailing = 12;
  const std::string folder = dir_.path();
  std::vector<std::string> picked;
  for (int i = 0; i < kBooks; ++i) {
    const std::string name = Named("b", 100 + i);
    if (i == kFailing) {
      picked.push_back(JoinPath(folder, name + ".ebk2"));
      Write(picked.back(), SlowDamagedBook());
    } else {
      picked.push_back(Book(folder, name));
    }
  }
  Write(JoinPath(folder, "b130.txt"), "older text");   // a later book's name
  Write(JoinPath(folder, "b125.ebk2"), QuickDamagedBook());  // fails later in order, and at once

  EXPECT_EQ(ConvertPick(kBooks, picked, "", "", sink_), CONVERT_ERR_DATA);

  EXPECT_EQ(sink_.messages, std::vector<std::string>{"文件b112.ebk2转换失败，请检查EBK文件格式！"});
  for (int i = 0; i < kBooks; ++i) {
    const std::string name = Named("b", 100 + i);
    const std::string text = JoinPath(folder, name + ".txt");
    if (i < kFailing) {
      EXPECT_EQ(Read(text), TextFileOf(TextOfBook(name))) << name;
    } else if (i == kFailing) {
      EXPECT_EQ(Read(text), SlowBookBegunText());
    } else if (name == "b130") {
      EXPECT_EQ(Read(text), "older text");
    } else {
      EXPECT_FALSE(Exists(text)) << name << " came after the failing book";
    }
  }
  ExpectNoTemporaryFileIn(folder);
  // The count moves in order, one placed book at a time, and never for the failing one.
  std::vector<std::size_t> expected(kFailing);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i + 1;
  EXPECT_EQ(sink_.counts, expected);
  EXPECT_FALSE(sink_.countedBeforePlaced);
}

// Three damaged books in a tree: the first of them in the listing's order is the one reported,
// whichever fails first in time; an older text of the failing book's name stays as it was.
TEST_P(DesktopInOrderTest, FolderFailingStopsAtTheFirstFailureInTheListingsOrder) {
  const std::string source = JoinPath(dir_.path(), "in");
  const std::string out = JoinPath(dir_.path(), "out");
  nativefiles::MakeFolder(source);
  nativefiles::MakeFolder(out);
  const std::string x = JoinPath(source, "x");
  const std::string y = JoinPath(x, "y");
  nativefiles::MakeFolder(x);
  nativefiles::MakeFolder(y);
  const std::string folders[] = {source, x, y};
  for (int i = 0; i < 60; ++i) Book(folders[i % 3], Named("k", i));
  Write(JoinPath(x, "slow.ebk2"), SlowDamagedBook());
  Write(JoinPath(source, "q1.ebk2"), QuickDamagedBook());
  Write(JoinPath(y, "q2.ebk2"), QuickDamagedBook());
  // Older texts of every name the run will write.
  for (int i = 0; i < 60; ++i) Write(JoinPath(out, Named("k", i) + ".txt"), Named("older k", i));
  for (const char* name : {"slow", "q1", "q2"}) Write(JoinPath(out, std::string(name) + ".txt"), "older " + std::string(name));

  std::vector<std::string> files;
  ListFolder(source, files);
  const int result = sink_.Convert(DirectoryJob(files, out));

  EXPECT_EQ(result, CONVERT_ERR_DATA);
  const std::vector<RunBook>& books = sink_.Books();
  const auto first = std::find_if(books.begin(), books.end(), [](const RunBook& book) {
    const std::string name = FileNameOf(book.source);
    return name == "slow.ebk2" || name == "q1.ebk2" || name == "q2.ebk2";
  });
  ASSERT_NE(first, books.end());
  EXPECT_EQ(sink_.messages, std::vector<std::string>{"文件 " + first->source + " 转换失败，请检查EBK文件格式！"});
  for (auto book = books.begin(); book != books.end(); ++book) {
    const std::string name = FileNameOf(book->source);
    const std::string stem = name.substr(0, name.find('.'));
    if (book < first) {
      EXPECT_EQ(Read(book->target), TextFileOf(TextOfBook(stem))) << name;
    } else {
      EXPECT_EQ(Read(book->target), "older " + stem) << name << (book == first ? " failed" : " came after the failure");
    }
  }
  EXPECT_EQ(NamesIn(out).size(), 63u);
  EXPECT_FALSE(sink_.countedBeforePlaced);
}

// A stop asked while books are under way: they finish and are placed, in order, and nothing after.
TEST_P(DesktopInOrderTest, StopMidRunPlacesExactlyTheBooksStartedAllInOrder) {
  class StoppingSink : public CountingSink {
  public:
    void Starting(std::size_t index, std::size_t) override {
      if (index == 30) stop.store(true);
    }
    bool StopRequested() override { return stop.load(); }
    std::atomic<bool> stop{false};
  } sink;
  sink.workers = GetParam();
  constexpr int kBooks = 200;
  std::vector<std::string> picked;
  for (int i = 0; i < kBooks; ++i) picked.push_back(Book(dir_.path(), Named("s", 1000 + i)));

  EXPECT_EQ(ConvertPick(kBooks, picked, "", "", sink), 0);

  EXPECT_TRUE(sink.messages.empty());
  int placed = 0;
  while (placed < kBooks && Exists(JoinPath(dir_.path(), Named("s", 1000 + placed) + ".txt"))) ++placed;
  EXPECT_GT(placed, 30) << "book 30 was under way: it is finished and placed";
  EXPECT_LE(placed, 30 + static_cast<int>(GetParam()));
  for (int i = 0; i < kBooks; ++i) {
    const std::string name = Named("s", 1000 + i);
    const std::string text = JoinPath(dir_.path(), name + ".txt");
    if (i < placed) {
      EXPECT_EQ(Read(text), TextFileOf(TextOfBook(name))) << name;
    } else {
      EXPECT_FALSE(Exists(text)) << name << " placed after a gap";
    }
  }
  ExpectNoTemporaryFileIn(dir_.path());
  EXPECT_EQ(sink.counts.size(), static_cast<std::size_t>(placed));
  EXPECT_FALSE(sink.countedBeforePlaced);
}

INSTANTIATE_TEST_SUITE_P(Workers, DesktopInOrderTest, ::testing::ValuesIn(WorkerCounts()),
                         [](const ::testing::TestParamInfo<unsigned>& param) {
                           return std::to_string(param.param) + "Workers";
                         });

}  // namespace
