// What every Windows test relies on when it runs under Wine: the Chinese code page, and Chinese file
// names that the ANSI file functions can create, open and list.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ebk2_builder.h"

namespace {

// UTF-8 source text in the process code page, the way the program's own paths are held.
std::string InCodePage(const std::string& utf8) {
  int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), wideLength);
  BOOL lossy = FALSE;
  int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, &lossy);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, bytes.data(), length, nullptr, &lossy);
  EXPECT_FALSE(lossy) << utf8 << " has no spelling in code page " << GetACP();
  return bytes;
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

bool WriteWithAnsiApi(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

std::string ReadWithAnsiApi(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
  std::string bytes(64, '\0');
  DWORD read = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

TEST(WineEnvironment, ProcessCodePageIsSimplifiedChinese) {
  // Set by LC_ALL=zh_CN.UTF-8; without that locale on the machine Wine quietly uses 1252.
  EXPECT_EQ(GetACP(), 936u);
}

TEST(WineEnvironment, ChineseNamesSurviveAnsiCreateOpenAndList) {
  struct Case {
    const char* folder;
    const char* file;
  };
  // 乗 is 81 5C in code page 936: its second byte is a backslash when bytes are read one by one.
  const Case cases[] = {
      {"测试目录", "书.ebk"},
      {"乗", "乗乗.ebk2"},
      {"目录 二", "有 空格.txt"},
  };
  ASSERT_EQ(InCodePage("乗"), std::string("\x81\x5c"));

  testsupport::TempDir temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::string folder = temp.path() + "\\" + InCodePage(c.folder);
    std::string file = InCodePage(c.file);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(WriteWithAnsiApi(folder + "\\" + file, file)) << GetLastError();

    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{file});
    EXPECT_EQ(ReadWithAnsiApi(folder + "\\" + file), file);
  }
  std::vector<std::string> folders = ListFolder(temp.path());
  EXPECT_EQ(folders.size(), std::size(cases));
}

}  // namespace
