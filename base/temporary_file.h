// The file calls a temporary target needs, with the platform's error numbers (errno; GetLastError()).
#ifndef PAGEWISP_BASE_TEMPORARY_FILE_H
#define PAGEWISP_BASE_TEMPORARY_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace temporary_file {

// Differs from call to call and from process to process.
std::uint64_t NextSalt();
// Creates path for writing, never opening one that exists; null with error set when that fails.
std::FILE* CreateNew(const std::string& path, int& error);
bool AlreadyExists(int error);
// The error of a name too long for the interrupt cleanup table.
int NameTooLong();
// The error of a stream that failed to close (its last writes did not reach the file).
int CloseFailure();
int NoStream();
void Remove(const std::string& path);
// Writes the stream's buffer and asks the system to put the file's data on the disk (fsync,
// FlushFileBuffers); 0 or the error.
int FlushToDisk(std::FILE* stream);
// Puts the folder holding path (its entry for a renamed file) on the disk; 0 or the error. Windows
// offers no such call for a folder; the rename there is written through instead (ReplaceDurably).
int FlushFolderOf(const std::string& path);
// Replace, with the rename itself on the disk once it returns (as far as the platform allows).
int ReplaceDurably(const std::string& from, const std::string& to);
// Renames from over to, replacing it; 0 or the error. A file replaced gives from its mode, and its owner
// where the process may set it (on Windows: its attributes).
int Replace(const std::string& from, const std::string& to);

}  // namespace temporary_file

#endif
