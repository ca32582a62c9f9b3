// The real Pagewisp.exe, started as a user starts it, driven through its window from this process.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"
#include "tests/ui/program_under_test_win.h"

namespace {

using uitest::ProgramUnderTest;
using uitest::RemoteDrop;
using uitest::WideTextOf;
// Runs the real program as a separate process and drives it from outside with window messages,
// then judges it by its field texts, its caption and the files on disk. A test starts a
// ProgramUnderTest, takes its main window, fills or drops paths, starts a run and compares what
// was written. Start has to succeed before Window is used, so it is asserted. An expected text is
// the UTF-16LE byte order mark followed by the text that went into the book.
const std::wstring kTitle = uitest::kProgramTitle;

// The text goes in as UTF-16LE, split at 4096. A failed ASSERT leaves only this helper: the
// failure is recorded, but the calling test goes on.
void WriteBook(const std::wstring& path, const std::string& utf8Text) {
  testsupport::BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le(utf8Text), 4096);
  const std::string book = testsupport::BuildBook(recipe);
  // Share mode 0 keeps other opens out until CloseHandle, so the book has to be closed before the
  // program can read it.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, book.data(), static_cast<DWORD>(book.size()), &written, nullptr);
  CloseHandle(file);
  // Checked after the close, so a failure leaves no handle open. A WriteFile that fails outright
  // leaves written at 0 and is caught here too.
  ASSERT_EQ(written, book.size());
}

// A file that can't be opened gives an empty string, which never equals an expected text, since
// that starts with the byte order mark.
std::string ReadFileBytes(const std::wstring& path) {
  std::string bytes;
  // Without write sharing the open fails while another process still holds the file open for
  // writing.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool IsChecked(HWND main, int id) { return SendMessageW(GetDlgItem(main, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Open with, Send To and a drop onto the program's icon all start it with the paths as arguments.
TEST(PagewispProgram, StartsWithTheBooksOrTheFolderNamedOnItsCommandLinePicked) {
  testsupport::TempDir dir;
  const std::wstring folder = AnsiToWide(dir.path());
  // Neither book is created: only what the command line puts into the fields is checked. The first
  // name has Hangul and a space, so the path has to arrive as one argument with its letters
  // intact.
  const std::wstring a = folder + L"\\한글 a.ebk2", b = folder + L"\\b.ebk";
  {
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start({a, b})) << program.Failure();
    HWND main = program.Window();
    // Each picked path is followed by a space, the last one too. The target field has the same
    // form with the extension replaced, so b.ebk gives b.txt.
    EXPECT_EQ(WideTextOf(GetDlgItem(main, 1000)), a + L" " + b + L" ");
    EXPECT_EQ(WideTextOf(GetDlgItem(main, 1002)), folder + L"\\한글 a.txt " + folder + L"\\b.txt ");
    EXPECT_FALSE(IsChecked(main, 1004));
    EXPECT_TRUE(program.CloseWithin(20000));
  }
  {
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start({folder})) << program.Failure();
    HWND main = program.Window();
    EXPECT_TRUE(IsChecked(main, 1004));
    // A folder stands alone in both fields, with no space after it: directory mode starts with
    // source and target the same.
    EXPECT_EQ(WideTextOf(GetDlgItem(main, 1000)), folder);
    EXPECT_EQ(WideTextOf(GetDlgItem(main, 1002)), folder);
    EXPECT_TRUE(program.CloseWithin(20000));
  }
}

// Every name in a folder.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  // A folder that can't be searched gives the same empty list as an empty one.
  if (search == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled found with the first entry, so the body runs before the next
  // one is asked for.
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// The number makes each text differ, so one written under another book's name would show. For i =
// 7 it is 5 characters and 3000 x, 3005 in all or 6010 bytes in UTF-16, more than the 4096
// WriteBook splits at.
std::string TextOfBook(int i) { return "第" + std::to_string(i) + "本书。" + std::string(3000, 'x'); }

// Leaving during a long run: the run stops after the book under way and the program ends at once,
// every text it wrote whole and no temporary file left; however the user leaves.
TEST(PagewispProgram, EndsSoonAfterALeaveDuringALongRunWithEveryTextWhole) {
  constexpr int kBooks = 1500;
  testsupport::TempDir dir;
  const std::wstring source = AnsiToWide(dir / "in");
  CreateDirectoryW(source.c_str(), nullptr);
  // The books are written once and read by all four ways of leaving. The number in the name leads
  // back from a text to its book below.
  for (int i = 0; i < kBooks; ++i) WriteBook(source + L"\\" + std::to_wstring(i) + L".ebk2", TextOfBook(i));

  const struct Way {
    const char* name;
    // Posts the request and returns without waiting for the program to act on it, so the time it
    // takes to end is measured by EndsWithin alone.
    void (*leave)(HWND main);
  } ways[] = {
      {"退出", [](HWND main) { PostMessageW(GetDlgItem(main, IDCANCEL), BM_CLICK, 0, 0); }},
      {"Esc", [](HWND main) { PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 1); }},
      {"close request", [](HWND main) { PostMessageW(main, WM_CLOSE, 0, 0); }},
      {"Alt+F4", [](HWND main) { PostMessageW(main, WM_SYSKEYDOWN, VK_F4, 0x20000001); }},
  };
  int wayNumber = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // out1 to out4, one for each way, so the texts counted below come from this run only.
    const std::wstring out = AnsiToWide(dir / ("out" + std::to_string(++wayNumber)));
    CreateDirectoryW(out.c_str(), nullptr);
    ProgramUnderTest program;
    ASSERT_TRUE(program.Start({source})) << program.Failure();
    HWND main = program.Window();
    // Starting on a folder puts it into both fields. The target is replaced so that the texts land
    // apart from the books and NamesIn sees nothing else.
    SendMessageW(GetDlgItem(main, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(out.c_str()));
    // ConvertAndWait would come back only when the run is over, too late to leave during it, so
    // the button's command is sent directly.
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, IDOK)));
    bool converting = false;
    // Up to 1200 looks 25 ms apart, about 30 s, ending at the first caption that shows the run.
    for (int attempt = 0; attempt < 1200 && !converting; ++attempt) {
      converting = WideTextOf(main).find(L"正在转换") != std::wstring::npos;
      if (!converting) Sleep(25);
    }
    // Leaving before this point would only test closing an idle window.
    ASSERT_TRUE(converting) << "the run never counted a book";
    way.leave(main);
    // The book under way is one small book: a few seconds are plenty, a whole run would take far longer.
    ASSERT_TRUE(program.EndsWithin(10000)) << "still running";

    const std::vector<std::wstring> names = NamesIn(out);
    // At least one text shows that the book under way was finished, and fewer than 1500 that the
    // leave cut the run short.
    EXPECT_GE(names.size(), 1u);
    EXPECT_LT(names.size(), static_cast<std::size_t>(kBooks));
    for (const std::wstring& name : names) {
      // A temporary file (".N.txt.....part") or anything else but N.txt is left over.
      const int book = iswdigit(name[0]) ? std::stoi(name) : -1;
      // The name is rebuilt from its number: 12.txt gives 12 and matches, 12.txt.part gives 12 too
      // but differs, and a name starting with a dot gives -1 and so -1.txt.
      ASSERT_EQ(name, std::to_wstring(book) + L".txt") << "not a finished text";
      EXPECT_EQ(ReadFileBytes(out + L"\\" + name), testsupport::kUtf16LeBom + testsupport::Utf16Le(TextOfBook(book)))
          << WideToUtf8(name);
    }
  }
}

TEST(PagewispProgram, ConvertsABookDroppedOntoItsWindow) {
  testsupport::TempDir dir;
  const std::wstring folder = AnsiToWide(dir.path());
  const std::wstring source = folder + L"\\한글 落.ebk2";
  WriteBook(source, "落花");
  ProgramUnderTest program;
  ASSERT_TRUE(program.Start({})) << program.Failure();
  HWND main = program.Window();

  // Posted as the shell posts it.
  RemoteDrop drop(program.Process(), {source});
  // Handle 0 would mean there is no drop to post.
  ASSERT_NE(drop.Handle(), 0u);
  ASSERT_TRUE(PostMessageW(main, WM_DROPFILES, drop.Handle(), 0));
  // The post only queues the message, so the source field is polled, for about 5 s at most. drop
  // stays in scope meanwhile, as the program may not have read it yet.
  for (int attempt = 0; attempt < 100 && WideTextOf(GetDlgItem(main, 1000)).empty(); ++attempt) Sleep(50);
  EXPECT_EQ(WideTextOf(GetDlgItem(main, 1000)), source + L" ");
  EXPECT_EQ(program.ConvertAndWait(), kTitle + L" - 文件转换成功！");
  // No target was set by the test: the drop alone has to lead to a text beside the book.
  EXPECT_EQ(ReadFileBytes(folder + L"\\한글 落.txt"), testsupport::kUtf16LeBom + testsupport::Utf16Le("落花"));
  EXPECT_TRUE(program.CloseWithin(20000));
}

// A name outside code page 936: only a program running with the UTF-8 code page can open it.
TEST(PagewispProgram, ConvertsABookNamedOutsideTheSystemCodePageThroughItsWindow) {
  testsupport::TempDir dir;
  const std::wstring folder = AnsiToWide(dir.path());
  const std::wstring source = folder + L"\\한글 书.ebk2";
  const std::wstring target = folder + L"\\한글 书.txt";
  const std::string text = std::string(testsupport::SampleChineseText());
  testsupport::BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le(text), 4096);
  const std::string book = testsupport::BuildBook(recipe);
  {
    HANDLE file = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // In the test body itself, a failed ASSERT ends the test instead of going on without a book.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, book.data(), static_cast<DWORD>(book.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, book.size());
  }

  ProgramUnderTest program;
  ASSERT_TRUE(program.Start({})) << program.Failure();
  HWND main = program.Window();

  // WM_SETTEXT is sent, not posted, so both fields are filled before the run starts.
  SendMessageW(GetDlgItem(main, 1000), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(source.c_str()));
  SendMessageW(GetDlgItem(main, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()));
  // The run goes on a thread of the program's own; its end shows in the caption.
  EXPECT_EQ(program.ConvertAndWait(), kTitle + L" - 文件转换成功！");

  std::string written;
  {
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Asserted apart from the comparison, so a missing text is told from a wrong one.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "no text file";
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) written.append(buffer, got);
    CloseHandle(file);
  }
  EXPECT_EQ(written, testsupport::kUtf16LeBom + testsupport::Utf16Le(text));

  // Closing the window ends the process.
  EXPECT_TRUE(program.CloseWithin(20000));
  // Deleted after the close, when the program should no longer hold either file.
  DeleteFileW(source.c_str());
  DeleteFileW(target.c_str());
}

}  // namespace
