// The wide paths Windows' file calls are given: short ones as they are, long ones in the prefixed form,
// resolved first as the file layer resolves a path, since that form is taken literally.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/long_path_win.h"

namespace {

// A folder name of 50 characters; five of them make any path long.
const std::string kName(50, 'n');
const std::wstring kWideName(50, L'n');

std::wstring CurrentFolder() {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
  std::wstring result(folder, length);
  if (!result.empty() && result.back() != L'\\') result += L'\\';
  return result;
}

TEST(LongPathTest, PrefixTakesEveryFormOfFullPath) {
  const struct {
    const wchar_t* full;
    const wchar_t* prefixed;
  } cases[] = {
      {L"C:\\书库\\a.ebk2", L"\\\\?\\C:\\书库\\a.ebk2"},
      {L"\\\\server\\share\\书库\\a.ebk2", L"\\\\?\\UNC\\server\\share\\书库\\a.ebk2"},
      {L"\\\\?\\C:\\a.ebk2", L"\\\\?\\C:\\a.ebk2"},
      {L"\\\\?\\UNC\\server\\share\\a", L"\\\\?\\UNC\\server\\share\\a"},
      {L"\\\\.\\pipe\\a", L"\\\\?\\pipe\\a"},
      {L"\\\\.\\C:\\a.ebk2", L"\\\\?\\C:\\a.ebk2"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithLongPathPrefix(c.full), c.prefixed);
}

// The file layer's own reading of a short path stays: the picker's blank behind a name, devices, "..".
TEST(LongPathTest, ShortPathsPassAsTheyAre) {
  for (const char* path : {"a.ebk ", "NUL", "CON.txt", "lib\\..\\a.ebk2", "C:\\lib\\a.ebk2", "lib/a.ebk2"}) {
    SCOPED_TRACE(path);
    const std::wstring wide = FileCallPath(path);
    EXPECT_EQ(wide.rfind(L"\\\\?\\", 0), std::wstring::npos);
  }
  EXPECT_EQ(FileCallPath("C:\\lib\\a.ebk2 "), L"C:\\lib\\a.ebk2 ");
}

TEST(LongPathTest, LongPathIsMadeFullAndResolvedBeforeThePrefix) {
  const std::wstring here = CurrentFolder();
  std::string relative;
  std::wstring resolved;
  for (int i = 0; i < 5; ++i) {
    relative += kName + "\\.\\x\\..\\";
    resolved += kWideName + L"\\";
  }
  const struct {
    const char* what;
    std::string path;
    std::wstring call;
  } cases[] = {
      {"relative with . and ..", relative + "a.ebk2", L"\\\\?\\" + here + resolved + L"a.ebk2"},
      {"blank and dot behind the name", relative + "a.ebk2 .", L"\\\\?\\" + here + resolved + L"a.ebk2"},
      {"forward slashes", "C:/" + kName + "/" + kName + "/" + kName + "/" + kName + "/" + kName + "/a.ebk2",
       L"\\\\?\\C:\\" + resolved + L"a.ebk2"},
      {"UNC", "\\\\server\\share\\" + relative + "a.ebk2", L"\\\\?\\UNC\\server\\share\\" + resolved + L"a.ebk2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FileCallPath(c.path), c.call);
  }
}

// Where the full path reaches the room a folder must leave for a name, the prefixed form begins.
TEST(LongPathTest, PrefixBeginsWhereAFolderPathWouldBeRefused) {
  const std::string start = "C:\\";
  for (const std::size_t length : {kLongPathFrom - 1, kLongPathFrom}) {
    SCOPED_TRACE(length);
    const std::string path = start + std::string(length - start.size(), 'f');
    const bool prefixed = FileCallPath(path).rfind(L"\\\\?\\", 0) == 0;
    EXPECT_EQ(prefixed, length >= kLongPathFrom);
  }
}

// A \\?\ path names exactly what it spells; resolved as a plain path it would name another file: the
// folder "d." as "d", the name "x " as "x", the share "share" dropped by the ".." behind it.
TEST(LongPathTest, LiteralPrefixedPathIsNeverResolvedAtAnyLength) {
  std::string deep;
  for (int i = 0; i < 5; ++i) deep += kName + "\\";
  for (const std::string& path : {"\\\\?\\C:\\" + deep + "d.\\x ", "\\\\?\\C:\\" + deep + "..\\a.ebk2",
                                  "\\\\?\\UNC\\server\\share\\..\\" + deep + "a.ebk2", std::string("\\\\?\\C:\\d.\\x ")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FileCallPath(path), std::wstring(path.begin(), path.end()));
  }
}

// Past the limit the \\.\ form is resolved as the layer resolves it and given as \\?\, the one form
// taken at any length; a short path spelled past MAX_PATH (a\..\ over and over) is given resolved.
TEST(LongPathTest, SpellingsPastTheLimitAreGivenInAFormTheLayerTakes) {
  std::string detour;
  std::wstring resolved;
  for (int i = 0; i < 5; ++i) {
    detour += kName + "\\";
    resolved += kWideName + L"\\";
  }
  std::string roundabout = "C:\\lib\\";
  while (roundabout.size() < MAX_PATH) roundabout += kName + "\\..\\";
  const struct {
    const char* what;
    std::string path;
    std::wstring call;
  } cases[] = {
      {"device form", "\\\\.\\C:\\" + detour + "x\\..\\a.ebk2", L"\\\\?\\C:\\" + resolved + L"a.ebk2"},
      {"short once resolved", roundabout + "a.ebk2", L"C:\\lib\\a.ebk2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FileCallPath(c.path), c.call);
  }
}

}  // namespace
