// A library deeper than Windows' old limit of 260 characters a path: its books convert walked with -r,
// named on their own (absolutely, relatively, through "." and ".."), and into a deep folder made for
// them, and every message names a path as the user gave it.
#include "tests/cli/cli_fixture.h"

#include "base/path_syntax.h"
#include "tests/support/deep_files.h"

#ifdef _WIN32
#include <windows.h>

#include <direct.h>
#else
#include <unistd.h>
#endif

namespace {

// The test's current folder for the length of a scope, so that a run can be given relative paths.
class InFolder {
public:
  explicit InFolder(const std::string& folder) {
    char previous[4096];
#ifdef _WIN32
    if (_getcwd(previous, sizeof previous) != nullptr) previous_ = previous;
    _chdir(folder.c_str());
#else
    if (::getcwd(previous, sizeof previous) != nullptr) previous_ = previous;
    if (::chdir(folder.c_str()) != 0) previous_.clear();
#endif
  }
  ~InFolder() {
#ifdef _WIN32
    _chdir(previous_.c_str());
#else
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) std::perror("chdir");
#endif
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

private:
  std::string previous_;
};

class DeepLibraryTest : public CliTest {
protected:
  // The temporary folder's own removal cannot reach below the old limit on Windows.
  void TearDown() override { deepfiles::RemoveTree(InDir("书库")); }

  static void WriteDeepBook(const std::string& path, std::string_view utf8Text) {
    ASSERT_TRUE(MakeDirectories(path.substr(0, path.size() - FileNameOf(path).size() - 1))) << path;
    testsupport::BookSpec recipe;
    recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le(utf8Text), 16);
    deepfiles::Write(path, testsupport::BuildBook(recipe));
  }

  static std::string Separator() { return std::string(1, NativePathSyntax().separator); }

  const std::string top_ = InDir("书库");
  const std::string shallow_ = deepfiles::DeepFolder(top_, 250);  // about where the old limit bites
  const std::string deep_ = deepfiles::DeepFolder(top_, 400);
};

TEST_F(DeepLibraryTest, BooksBelowTheOldPathLimitConvertWithRecursion) {
  WriteDeepBook(Join(shallow_, "中.ebk2"), "不远");
  WriteDeepBook(Join(deep_, "深.ebk2"), "很深");
  ASSERT_GE(deepfiles::CharacterCount(Join(deep_, "深.ebk2")), 400u);

  const auto run = Run({"-q", "-r", top_});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(deepfiles::Read(Join(shallow_, "中.txt")), Utf16Text("不远"));
  EXPECT_EQ(deepfiles::Read(Join(deep_, "深.txt")), Utf16Text("很深"));
}

TEST_F(DeepLibraryTest, DeepBookNamedOnItsOwnConvertsHoweverItIsSpelled) {
  const std::string book = Join(deep_, "深.ebk2");
  WriteDeepBook(book, "很深");
  const std::string last = FileNameOf(deep_);
  const std::string relative = book.substr(dir_.path().size() + 1);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string text;  // where the text goes
  };
  const std::vector<Case> cases = {
      {"absolute", {book}, Join(deep_, "深.txt")},
      {"through . and ..", {Join(Join(Join(Join(deep_, ".."), last), "."), "深.ebk2")}, Join(deep_, "深.txt")},
      {"relative", {relative}, Join(deep_, "深.txt")},
      {"into a deep folder still to be made", {book, "-o", Join(deep_, "新文件夹") + Separator()},
       Join(Join(deep_, "新文件夹"), "深.txt")},
      {"into a named deep file", {book, "-o", Join(shallow_, "别名.txt")}, Join(shallow_, "别名.txt")},
  };
  InFolder here(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "-q");
    const auto run = Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(deepfiles::Read(c.text), Utf16Text("很深"));
  }
}

TEST_F(DeepLibraryTest, MessagesNameADeepBookAsItWasGiven) {
  const std::string book = Join(deep_, "坏.ebk2");
  WriteDeepBook(book, "x");
  deepfiles::Write(book, "plain words, no book");
  const std::string spelled = Join(Join(Join(deep_, ".."), FileNameOf(deep_)), "坏.ebk2");

  InFolder here(dir_.path());
  for (const std::string& given : {book, spelled, book.substr(dir_.path().size() + 1)}) {
    const auto run = Run({given});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(FirstLine(run.err).rfind("pagewisp-cli: " + given + ": not an EBK2 book", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("\\\\?\\"), std::string::npos) << run.err;
  }
}

#ifdef _WIN32
// Where the system allows long paths, it gives them only to programs that say they take them; the
// desktop program carries the same manifest.
TEST_F(DeepLibraryTest, ProgramDeclaresItselfLongPathAware) {
  HMODULE program = LoadLibraryExA(Cli().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(program, nullptr) << GetLastError();
  std::string manifest;
  if (HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(program, found)));
    if (bytes != nullptr) manifest.assign(bytes, SizeofResource(program, found));
  }
  FreeLibrary(program);
  EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                          "</longPathAware>"),
            std::string::npos)
      << manifest;
}
#endif

}  // namespace
