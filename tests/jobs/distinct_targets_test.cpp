/*
 * Checks how clashing target names are numbered apart, so that two books of one run do not write
 * to the same file. A shared table of wanted and expected names is run twice, once as code page
 * 936 bytes with a fixed path syntax and once in the process's own encoding and separator. Further
 * tests hold the plain overload against the real file system, compare random runs with a slow
 * reference version of the rule, and put a very long list of equal names through. Apart from the
 * file system probe, the tests work on name strings alone and need no books on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_syntax.h"
#include "base/text_encoding.h"
#include "jobs/distinct_targets.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"

namespace {

using Names = std::vector<std::string>;

// Written with backslashes; Chinese names in UTF-8, turned into code page 936 bytes by ToCp936.
struct Case {
  // Printed when a row fails, as the bytes of the names themselves may not be readable.
  const char* what;
  // One target per book, in the order of the run; expected answers index by index.
  Names wanted;
  NameMatching matching;
  Names expected;
};

// Characters missing from the map pass through as UTF-8, so a new Chinese name in the table of
// cases needs its bytes added here first.
std::string ToCp936(std::string_view utf8) {
  // 淺 ends in the byte 0x5C; 丄 in 0x41 ('A') and 乤 in 0x61 ('a').
  static const std::map<std::string, std::string, std::less<>> kGbk = {
      {"书库", "\xCA\xE9\xBF\xE2"}, {"淺", "\x9C\x5C"}, {"丄", "\x81\x41"}, {"乤", "\x81\x61"}};
  std::string text(utf8);
  for (const auto& [from, to] : kGbk) {
    // The code page form is shorter (淺 shrinks from three bytes to two), so the search goes on
    // behind the bytes just put in; a step of from.size() could jump over the start of the next
    // match.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  }
  return text;
}

// Order within a row matters. For a.txt, a.txt, a (2).txt the second book finds 2 claimed by the
// third and takes 3, while the third keeps its own name.
const std::vector<Case>& Cases() {
  constexpr NameMatching kExact = NameMatching::Bytewise;
  constexpr NameMatching kFolding = NameMatching::IgnoringCase;
  static const std::vector<Case> kCases = {
      {"a.ebk and a.ebk2 picked together", {"D:\\书库\\a.txt", "D:\\书库\\a.txt"}, kExact,
       {"D:\\书库\\a.txt", "D:\\书库\\a (2).txt"}},
      {"one name from three folders, flattened", {"D:\\out\\a.txt", "D:\\out\\b.txt", "D:\\out\\a.txt", "D:\\out\\a.txt"},
       kExact, {"D:\\out\\a.txt", "D:\\out\\b.txt", "D:\\out\\a (2).txt", "D:\\out\\a (3).txt"}},
      {"the same book picked twice", {"D:\\a.txt", "D:\\a.txt"}, kExact, {"D:\\a.txt", "D:\\a (2).txt"}},
      {"distinct names stay as they are", {"D:\\a.txt", "D:\\b.txt", "E:\\a.txt"}, kExact, {"D:\\a.txt", "D:\\b.txt", "E:\\a.txt"}},
      {"a later book's own name is no free number", {"a.txt", "a.txt", "a (2).txt"}, kExact,
       {"a.txt", "a (3).txt", "a (2).txt"}},
      {"an earlier book's own name is no free number", {"a (2).txt", "a.txt", "a.txt"}, kExact,
       {"a (2).txt", "a.txt", "a (3).txt"}},
      {"a numbered name clashing in turn gets its own number", {"a.txt", "a.txt", "a (2).txt", "a (2).txt"}, kExact,
       {"a.txt", "a (3).txt", "a (2).txt", "a (2) (2).txt"}},
      {"case differs: two files where case counts", {"D:\\A.TXT", "D:\\a.txt"}, kExact, {"D:\\A.TXT", "D:\\a.txt"}},
      {"case differs: one file where it does not", {"D:\\A.TXT", "d:\\a.txt", "D:\\a.TXT"}, kFolding,
       {"D:\\A.TXT", "d:\\a (2).txt", "D:\\a (3).TXT"}},
      {"a free number is checked ignoring case too", {"a.txt", "A.txt", "A (2).TXT"}, kFolding,
       {"a.txt", "A (3).txt", "A (2).TXT"}},
      {"the number goes before the last dot only", {"D:\\a.b.txt", "D:\\a.b.txt"}, kExact, {"D:\\a.b.txt", "D:\\a.b (2).txt"}},
      {"a name without extension gets the number behind it", {"D:\\my.books\\readme", "D:\\my.books\\readme"}, kExact,
       {"D:\\my.books\\readme", "D:\\my.books\\readme (2)"}},
      {"a name that is all extension", {"D:\\.txt", "D:\\.txt"}, kExact, {"D:\\.txt", "D:\\ (2).txt"}},
      {"the second byte 0x5C is no separator hiding the dot", {"D:\\a.淺b", "D:\\a.淺b"}, kExact,
       {"D:\\a.淺b", "D:\\a (2).淺b"}},
      {"a folder ending in 0x5C keeps its files' extensions", {"D:\\x.淺\\书库", "D:\\x.淺\\书库"}, kExact,
       {"D:\\x.淺\\书库", "D:\\x.淺\\书库 (2)"}},
      {"second bytes 0x41 and 0x61 are no letters to fold", {"D:\\丄.txt", "D:\\乤.txt"}, kFolding,
       {"D:\\丄.txt", "D:\\乤.txt"}},
      {"nothing wanted", {}, kFolding, {}},
  };
  return kCases;
}

// Wanted and expected names both go through here, so the comparison is between code page bytes on
// both sides.
Names Encoded(const Names& names) {
  Names encoded;
  for (const std::string& name : names) encoded.push_back(ToCp936(name));
  return encoded;
}

TEST(DistinctTargetsTest, Cp936TableHoldsOnEveryPlatform) {
  for (const Case& c : Cases()) {
    // EXPECT rather than ASSERT, so one failing row does not hide the rows behind it.
    EXPECT_EQ(MakeTargetsDistinct(Encoded(c.wanted), Cp936PathSyntax(), c.matching), Encoded(c.expected)) << c.what;
  }
}

// The same table in the process's own syntax: '/' for the separator on POSIX, the Chinese names in its
// code page (skipped where that cannot spell them).
TEST(DistinctTargetsTest, NativeSyntaxFollowsTheSameTable) {
  if (!nativefiles::CodePageSpellsChinese()) GTEST_SKIP() << "the process's code page has no Chinese";
  const auto native = [](const Names& names) {
    Names result;
    for (const std::string& name : names) {
      std::string text = Utf8ToAnsi(name);
      std::replace(text.begin(), text.end(), '\\', NativePathSyntax().separator);
      result.push_back(text);
    }
    return result;
  };
  for (const Case& c : Cases()) {
    EXPECT_EQ(MakeTargetsDistinct(native(c.wanted), NativePathSyntax(), c.matching), native(c.expected)) << c.what;
  }
}

// The plain overload must clash names exactly where this platform's file system makes them one file.
TEST(DistinctTargetsTest, PlainOverloadClashesNamesTheFileSystemTakesForOne) {
  testsupport::TempDir dir;
  const std::string lower = dir / "case.txt";
  const std::string upper = dir / "CASE.TXT";
  nativefiles::Write(lower, "x");
  // Only the lower-case name was written. If the upper-case one exists as well, the file system
  // takes both for one file, and that answer decides what is expected below.
  const bool oneFile = nativefiles::Exists(upper);

  const Names targets = MakeTargetsDistinct({lower, upper});
  EXPECT_EQ(targets[0], lower);
  // The numbered name keeps the spelling its own book asked for, not that of the name it clashed
  // with.
  EXPECT_EQ(targets[1], oneFile ? dir / "CASE (2).TXT" : upper);
#ifdef _WIN32
  EXPECT_TRUE(oneFile) << "the Windows file layer ignores case";
#endif
}

#ifdef _WIN32
// The Windows file systems fold more than A-Z: full-width and Greek letters too.
TEST(DistinctTargetsTest, WindowsFoldsLettersBeyondAscii) {
  if (!nativefiles::CodePageSpellsChinese()) GTEST_SKIP() << "the process's code page has no Chinese";
  // Two pairs that differ only in case, so the second name of each pair must get a number.
  const Names wanted = {Utf8ToAnsi("Ａ.txt"), Utf8ToAnsi("ａ.txt"), Utf8ToAnsi("Ω.txt"), Utf8ToAnsi("ω.txt")};
  EXPECT_EQ(MakeTargetsDistinct(wanted),
            (Names{Utf8ToAnsi("Ａ.txt"), Utf8ToAnsi("ａ (2).txt"), Utf8ToAnsi("Ω.txt"), Utf8ToAnsi("ω (2).txt")}));
}
#endif

// The rule written out the slow way: every book scans every name of the run.
Names ReferenceDistinct(const Names& wanted, NameMatching matching) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  const auto key = [matching](std::string name) {
    if (matching == NameMatching::IgnoringCase) {
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
  };
  Names given;
  // Compares with the names already handed out and, if withWanted is set, also with the whole
  // wanted list, later books included.
  const auto clashes = [&](const std::string& name, bool withWanted) {
    for (const std::string& other : given) if (key(other) == key(name)) return true;
    if (withWanted) for (const std::string& other : wanted) if (key(other) == key(name)) return true;
    return false;
  };
  for (const std::string& name : wanted) {
    // Wanted names are left out here: each name stands in that list itself and would clash with
    // itself. The first book to ask for a name therefore keeps it.
    if (!clashes(name, false)) {
      given.push_back(name);
      continue;
    }
    // Searching the whole text for the dot is enough because the pool holds bare file names, with
    // no folder whose dot could be found instead.
    const auto dot = name.rfind('.');
    // Needs no upper bound: the names to avoid are finite, so some number is free.
    for (int n = 2;; ++n) {
      std::string candidate = dot == std::string::npos ? name + " (" + std::to_string(n) + ")"
                                                       : name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
      // A second a (2).txt tries a (2) (2).txt first, and moves on to a (2) (3).txt if that is
      // given or wanted.
      if (!clashes(candidate, true)) {
        given.push_back(candidate);
        break;
      }
    }
  }
  return given;
}

// Random runs over a few names that number into one another; the remembered next number per name must
// never skip a free number nor hand out a taken one.
TEST(DistinctTargetsTest, AgreesWithTheSlowRuleOnRandomRuns) {
  const Names pool = {"a.txt", "A.txt", "a (2).txt", "a (3).txt", "A (2).TXT", "a (2) (2).txt", "b", "b (2)", "B"};
  // The fixed seed gives the same sequence on every platform, so a reported run number can be
  // reproduced.
  std::mt19937 random(20261215);
  for (int run = 0; run < 2000; ++run) {
    // One to twelve names from a pool of nine, so short lists may have no clash and lists of ten
    // or more must repeat a name.
    Names wanted(1 + random() % 12);
    for (std::string& name : wanted) name = pool[random() % pool.size()];
    for (NameMatching matching : {NameMatching::Bytewise, NameMatching::IgnoringCase}) {
      const Names got = MakeTargetsDistinct(wanted, Cp936PathSyntax(), matching);
      ASSERT_EQ(got, ReferenceDistinct(wanted, matching)) << "run " << run << " matching " << static_cast<int>(matching);
    }
  }
}

// A library of one title in every folder: each book gets its own file and the numbers run through.
TEST(DistinctTargetsTest, ManyBooksOfOneNameAllGetTheirOwnFile) {
  const Names wanted(100000, "D:\\out\\a.txt");
  const Names got = MakeTargetsDistinct(wanted, Cp936PathSyntax(), NameMatching::IgnoringCase);
  ASSERT_EQ(got.size(), wanted.size());
  EXPECT_EQ(got.front(), "D:\\out\\a.txt");
  // The first book keeps the plain name and the n-th gets number n, so the last number equals the
  // count of books.
  EXPECT_EQ(got.back(), "D:\\out\\a (100000).txt");
  // A set drops duplicates, so equal sizes mean that no name was given out twice.
  EXPECT_EQ(std::set<std::string>(got.begin(), got.end()).size(), got.size());
}

}  // namespace
