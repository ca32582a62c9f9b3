/*
 * Text goes into a new, uniquely named file in the target's directory, and only Commit puts it in
 * the target's place, so an abandoned or failed write leaves the target alone. The slot is taken
 * before the file is created and released after it is removed or replaced.
 */
#include "cli/temporary_target.h"

#include "cli/interrupt_cleanup.h"
#include "cli/temporary_file.h"

TemporaryTarget::TemporaryTarget(std::string target) : target_(std::move(target)) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = TemporaryNameFor(target_, temporary_file::NextSalt());
    // Creating and registering is one step for an interrupt: it finds either no file or a registered one.
    InterruptHold hold;
    slot_ = RegisterTemporaryFile(path_.c_str());
    if (slot_ < 0) {
      error_ = temporary_file::NameTooLong();
      return;
    }
    stream_ = temporary_file::CreateNew(path_, error_);
    if (stream_ != nullptr) {
      error_ = 0;
      return;
    }
    ReleaseTemporaryFile(slot_);
    slot_ = -1;
    // Only a name collision is worth another salt.
    if (!temporary_file::AlreadyExists(error_)) return;
  }
}

TemporaryTarget::~TemporaryTarget() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (slot_ >= 0) {
    InterruptHold hold;
    if (!committed_) temporary_file::Remove(path_);
    ReleaseTemporaryFile(slot_);
  }
}

int TemporaryTarget::Commit(bool& closeFailed) {
  closeFailed = false;
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (stream == nullptr) return temporary_file::NoStream();
  if (std::fclose(stream) != 0) {
    closeFailed = true;
    return temporary_file::CloseFailure();
  }
  // If Replace fails, slot_ and committed_ stay as they are, and the destructor removes the file.
  InterruptHold hold;
  if (const int error = temporary_file::Replace(path_, target_); error != 0) return error;
  committed_ = true;
  ReleaseTemporaryFile(slot_);
  slot_ = -1;
  return 0;
}
