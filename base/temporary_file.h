// The file calls a temporary target needs, with the platform's error numbers (errno; GetLastError()).
#ifndef PAGEWISP_BASE_TEMPORARY_FILE_H
#define PAGEWISP_BASE_TEMPORARY_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/path_kind.h"

namespace temporary_file {

// Reads the process's umask, once: the mode a new text ends with is 0666 less it. Where the system
// cannot tell it without setting it, reading it changes it for a moment, so the program calls this at
// its start, before any thread could create a file. Does nothing on Windows.
void ReadUmask();

// Differs from call to call and from process to process.
std::uint64_t NextSalt();
// How a file CreateNew made goes when it is not put in place.
enum class Vanishing {
  ByName,  // it stays until it is removed by name
  // The system removes it as it is closed, and so when the process ends, however it ends (killed
  // outright too); the mark is lifted only for each try of the rename that puts it in place.
  WhileMarked,
  // The system removes its name as it is closed, whatever happens, and the mark can never be lifted:
  // CloseAndReplace gives the file the text's name as a second name (a hard link), and the temporary
  // name goes with the close.
  Always,
};
// Creates path for writing, never opening one that exists; null with error set when that fails. The
// file is this user's alone (0600) while the text is written: its final mode comes with TakeOverTarget.
// vanishing says how the file goes when it is not put in place: on Windows it vanishes with its last
// handle (Always where the file system takes hard links, else WhileMarked; ByName where even the mark
// is refused); elsewhere it stays until it is removed by name.
std::FILE* CreateNew(const std::string& path, int& error, Vanishing& vanishing);
bool AlreadyExists(int error);
// An unnamed file in folder (O_TMPFILE on Linux), this user's alone (0600), that vanishes with the
// process unless LinkUnnamed gives it a name: nothing for an interrupt to remove, and creating it
// takes no lock on the folder's entries. Null with error set where the platform or the file system
// has no such files (or refuses for any other reason): the caller then takes a named file.
std::FILE* CreateUnnamed(const std::string& folder, int& error);
// Gives the unnamed file open as stream the name path, which must be free: never follows, replaces
// or touches what stands there (AlreadyExists(error) then). 0 or the error. On Windows, where there
// are no unnamed files, the same for a file CreateNew made that vanishes Always: path becomes its
// second name, and the temporary one goes as it closes.
int LinkUnnamed(std::FILE* stream, const std::string& path);
// Gives the open file the mode a new text gets (0666 less the umask), through its descriptor.
void GiveNewFileMode(std::FILE* stream);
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
// offers no such call for a folder; the renamed file is flushed there instead (CloseAndReplace).
int FlushFolderOf(const std::string& path);
// Gives the open temporary file, through stream's descriptor (handle) and never by its name, what the
// text that stands at `to` keeps: the mode of a regular file there, and its owner where the process may
// set it (on Windows: its attributes); where nothing stands there, the mode a new file gets (0666 less
// the umask). `to` is looked at once, and what stands there is returned: the caller puts nothing in
// place of a FIFO, a socket or a device (IsSpecialKind), nor of a link to one.
PathEntry TakeOverTarget(std::FILE* stream, const std::string& to);
// What became of putting a temporary file in place.
struct PlaceResult {
  int error = 0;             // 0 or the error
  bool closeFailed = false;  // the last of the text did not reach the file: nothing was renamed
};
// Closes stream, the file CreateNew made at from, and renames it over to, replacing it (a link at
// `to` is replaced itself); a file that vanishes Always is linked in under `to` instead. The stream is
// closed whatever happens; a file that was not put in place is left to the caller to remove (or, where
// it vanishes, as CreateNew said, is gone). With sync the new name is on the disk once this returns, as
// far as the platform allows.
PlaceResult CloseAndReplace(std::FILE* stream, const std::string& from, const std::string& to, bool sync,
                            Vanishing vanishing);

}  // namespace temporary_file

#endif
