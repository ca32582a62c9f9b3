#include "base/file_link_win.h"

#include <winternl.h>

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

// FILE_LINK_INFORMATION as the system reads it; the SDKs disagree on its fields' types, and the
// Win32 call (SetFileInformationByHandle) has no class for it in every SDK.
struct LinkRequestHeader {
  BOOLEAN ReplaceIfExists;
  HANDLE RootDirectory;
  ULONG FileNameLength;
  WCHAR FileName[1];
};

// The system's own name for a Win32 path (\??\C:\..., \??\UNC\...), which the native call takes:
// the conversion every Win32 file call makes, \\?\ paths passed as they are.
class NativePath {
public:
  explicit NativePath(const std::wstring& path)
      : made_(RtlDosPathNameToNtPathName_U(path.c_str(), &name_, nullptr, nullptr)) {}
  ~NativePath() {
    if (made_) RtlFreeUnicodeString(&name_);
  }
  NativePath(const NativePath&) = delete;
  NativePath& operator=(const NativePath&) = delete;
  bool made() const { return made_ != FALSE; }
  const UNICODE_STRING& name() const { return name_; }

private:
  UNICODE_STRING name_{};
  BOOL made_;
};

}  // namespace

bool FileSystemTakesHardLinks(HANDLE handle) {
  DWORD flags = 0;
  wchar_t fileSystem[MAX_PATH + 1] = {};
  return GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, fileSystem, MAX_PATH + 1) &&
         ((flags & FILE_SUPPORTS_HARD_LINKS) != 0 || std::wcscmp(fileSystem, L"NTFS") == 0);
}

DWORD LinkOpenFile(HANDLE handle, const std::wstring& to, bool replace) {
  const NativePath native(to);
  if (!native.made()) return ERROR_INVALID_NAME;
  const std::size_t bytes = offsetof(LinkRequestHeader, FileName) + native.name().Length;
  const auto storage = std::make_unique<unsigned char[]>(bytes + sizeof(WCHAR));
  auto* request = reinterpret_cast<LinkRequestHeader*>(storage.get());
  request->ReplaceIfExists = replace ? TRUE : FALSE;
  request->RootDirectory = nullptr;
  request->FileNameLength = native.name().Length;
  std::memcpy(request->FileName, native.name().Buffer, native.name().Length);
  IO_STATUS_BLOCK status{};
  const NTSTATUS result =
      NtSetInformationFile(handle, &status, request, static_cast<ULONG>(bytes), FileLinkInformation);
  return result >= 0 ? 0 : RtlNtStatusToDosError(result);
}
