/*
 * Turns the events of a run into lines on one stream and remembers what the closing summary needs.
 * Whole lines go out through Line, which first wipes the progress line that Finished redraws in
 * place, while PassedOver, FolderFailed and Delivered also add to the failure list and the
 * tallies. Finish reads these, so it has to come after the last of the other calls. Nothing here
 * takes a lock, so calls from several threads must be serialized by the caller.
 */
#include "cli/console_report.h"

#include "base/file_system.h"
#include "base/path_rules.h"
#include "cli/failure_reason.h"
#include "cli/line_escape.h"

// Only path is escaped here. A name inside reason must be escaped before the call, as
// UnreachableReason, FolderFailed and Delivered do.
std::string ErrorLine(const std::string& path, const std::string& reason) {
  return "pagewisp-cli: " + EscapeName(path) + ": " + reason;
}

ConsoleReport::ConsoleReport(std::FILE* err, ReportSettings settings) : err_(err), settings_(settings) {}

void ConsoleReport::Line(const std::string& line) {
  // The progress line has no line end, so without this the text would be appended to it.
  ClearProgress();
  std::fputs(line.c_str(), err_);
  std::fputc('\n', err_);
  std::fflush(err_);
}

namespace {

// Why a folder that a listing shows cannot be listed by its path: the name the file layer would
// open instead is named, so the user sees which folder would have been read twice.
std::string UnreachableReason(const std::string& path) {
  const std::string name = FileNameOf(path);
  // Finds the last character that is neither a dot nor a blank: "in/notes. ." keeps five
  // characters of its name and gives "in/notes". A name of nothing but dots and blanks gives npos,
  // and opened is then just the part of the path before it. The name must not be empty, because
  // back() is called on it below.
  const std::size_t kept = name.find_last_not_of(". ");
  const std::string opened =
      path.substr(0, path.size() - name.size()) + (kept == std::string::npos ? std::string() : name.substr(0, kept + 1));
  return std::string("cannot list the folder: its name ends in ") + (name.back() == '.' ? "a dot" : "a blank") +
         ", which the Windows file layer drops (its path leads to " + EscapeName(opened) + ")";
}

}  // namespace

void ConsoleReport::PassedOver(const PassedOverEntry& entry) {
  // Both kinds count as failures, so they are printed even with -q, repeated in the summary and
  // make AnyFailure true. Every other kind is only a notice.
  if (entry.kind == PassedOverEntry::Kind::UnlistableFolder || entry.kind == PassedOverEntry::Kind::UnreachableFolder) {
    const std::string reason = entry.kind == PassedOverEntry::Kind::UnreachableFolder
                                   ? UnreachableReason(entry.path)
                                   : "cannot list the folder: " + SystemErrorText(entry.systemError);
    Line(ErrorLine(entry.path, reason));
    failures_.push_back(EscapeName(entry.path) + ": " + reason);
    ++folderFailures_;
    return;
  }
  // An output folder that holds books is mentioned without -v too, as the user may have expected
  // those books in the run. One without books falls through to the -v lines below.
  if (entry.kind == PassedOverEntry::Kind::OutputFolder && entry.books > 0 && settings_.verbosity != Verbosity::Quiet) {
    const std::string books = entry.books == 1 ? "the book" : "the " + std::to_string(entry.books) + " books";
    return Line("pagewisp-cli: " + EscapeName(entry.path) + ": left out with " + books +
                " in it: it is the output folder (-o), whose files are never taken as books");
  }
  if (settings_.verbosity != Verbosity::Verbose) return;
  if (entry.kind == PassedOverEntry::Kind::OutputFolder) {
    return Line(EscapeName(entry.path) + ": passed over, the output folder (-o)");
  }
  if (entry.kind == PassedOverEntry::Kind::Leftover) {
    return Line(EscapeName(entry.path) + ": passed over, a temporary file left by an interrupted run");
  }
  // A link reaches here as a link to a folder only without -L; one to a device or a FIFO is passed
  // over for what it leads to.
  const bool folderLink = IsLink(entry.path) && IsFolder(entry.path);
  Line(EscapeName(entry.path) + (folderLink ? ": passed over, a link to a folder (-L enters it)"
                                            : ": passed over, not a regular file or folder"));
}

void ConsoleReport::FolderFailed(const FolderFailure& failure) {
  std::string reason = "cannot make the folder: ";
  // Names the folder where the making stopped when it is a different one: a/b/c failing at a/b
  // reads "a/b/c: cannot make the folder: mkdir a/b: " and the system's error.
  if (failure.failedAt != failure.folder) reason += "mkdir " + EscapeName(failure.failedAt) + ": ";
  reason += SystemErrorText(failure.systemError);
  Line(ErrorLine(failure.folder, reason));
  failures_.push_back(EscapeName(failure.folder) + ": " + reason);
  ++folderFailures_;
}

namespace {

// With -v, every damaged block, a few numbers to a line, below the short reason.
std::vector<std::string> DamagedBlockLines(const ConvertDetails& details) {
  constexpr std::size_t kPerLine = 16;
  std::vector<std::string> lines;
  // Twenty damaged blocks make two lines, of 16 and 4 numbers; none makes no line.
  for (std::size_t i = 0; i < details.damagedBlocks.size(); i += kPerLine) {
    std::string line = "  damaged blocks:";
    for (std::size_t j = i; j < std::min(i + kPerLine, details.damagedBlocks.size()); ++j) {
      // Blocks are stored counting from 0 and shown counting from 1, as in the failure reasons.
      line.append(" ").append(std::to_string(details.damagedBlocks[j] + 1));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

void ConsoleReport::Finished(std::size_t finishedCount, std::size_t total, const RunBook& book) {
  if (!settings_.progressLine || settings_.verbosity == Verbosity::Quiet || total < 2) return;
  std::string line = "[";
  line.append(std::to_string(finishedCount)).append("/").append(std::to_string(total)).append("] ");
  line.append(EscapeName(FileNameOf(book.source)));
  // Pad over a longer previous line; bytes never count fewer than the columns they fill.
  const std::size_t width = line.size();
  // After a line of 30 bytes, one of 22 gets 8 blanks, which cover the tail that the carriage
  // return alone would leave on screen.
  std::string padding = width < progressWidth_ ? std::string(progressWidth_ - width, ' ') : std::string();
  std::fprintf(err_, "\r%s%s", line.c_str(), padding.c_str());
  std::fflush(err_);
  // Keeps the widest line since the last clear, so that later padding and ClearProgress reach as
  // far as anything drawn.
  progressWidth_ = std::max(width, progressWidth_);
}

std::string ConsoleReport::ConvertedLine(const RunBook& book) const {
  const std::string target = settings_.toStandardOutput ? "standard output" : EscapeName(book.target);
  return EscapeName(book.source) + " -> " + target;
}

// Hands the line back instead of printing it; empty means there is nothing to say. Delivered
// prints the same line for a converted book with -v, and both take it from ConvertedLine so that
// the wording agrees.
std::string ConsoleReport::InPlaceLine(std::size_t, const RunBook& book) {
  if (settings_.verbosity != Verbosity::Verbose || settings_.test || settings_.toStandardOutput) return {};
  return ConvertedLine(book);
}

// Salvaged and failed books are reported at every verbosity and join failures_, while the other
// outcomes only raise a tally and get their line with -v. A salvaged book raises neither
// converted_ nor skipped_, yet it makes AnyFailure true.
void ConsoleReport::Delivered(std::size_t, const RunBook& book, const BookOutcome& outcome) {
  const bool verbose = settings_.verbosity == Verbosity::Verbose;
  const std::string source = EscapeName(book.source);
  const std::string target = settings_.toStandardOutput ? "standard output" : EscapeName(book.target);
  switch (outcome.status) {
    case BookStatus::Converted:
      ++converted_;
      if (verbose) Line(ConvertedLine(book));
      Warn(book, outcome);
      return;
    case BookStatus::Tested:
      ++converted_;
      if (verbose) {
        Line(source + ": whole, " + std::to_string(outcome.details.blockCount) +
             (outcome.details.blockCount == 1 ? " block, " : " blocks, ") +
             std::to_string(outcome.details.textBytes) + " bytes of text");
      }
      return;
    case BookStatus::Skipped:
      ++skipped_;
      if (verbose) Line(source + ": skipped, " + target + " exists");
      return;
    case BookStatus::Salvaged: {
      // A test writes no text, so there is no target to show.
      if (verbose && !settings_.test) Line(source + " -> " + target);
      const std::string reason = SalvageReason(outcome.details);
      Line(ErrorLine(book.source, reason));
      Warn(book, outcome);
      if (verbose) {
        for (const std::string& line : DamagedBlockLines(outcome.details)) Line(line);
      }
      failures_.push_back(source + ": " + reason);
      return;
    }
    case BookStatus::Failed: {
      const FolderFailure* folder = nullptr;
      // The folder is looked up only when creating the target failed, and only if UseTargetFolders
      // was called before. A null result leaves the reason to FailureReason.
      if (outcome.details.step == ConvertStep::CreateTarget && folders_ != nullptr) {
        folder = folders_->FailureFor(book.target);
      }
      // The first cause that applies wins: a refused target, then a folder that could not be made,
      // then the conversion's own fault. The folder's error says more than the failed creation of
      // a file inside it.
      const std::string reason = outcome.refusal != TargetRefusal::None ? RefusalReason(outcome, target)
                                 : folder != nullptr ? "its folder " + EscapeName(folder->folder) +
                                                           " could not be made: " + SystemErrorText(folder->systemError)
                                                     : FailureReason(outcome.details, target);
      Line(ErrorLine(book.source, reason));
      failures_.push_back(source + ": " + reason);
      return;
    }
  }
}

void ConsoleReport::Warn(const RunBook& book, const BookOutcome& outcome) {
  if (settings_.verbosity == Verbosity::Quiet) return;
  // An empty note means nothing was replaced. A note is not added to failures_, so it leaves
  // AnyFailure as it was.
  if (const std::string note = ReplacementNote(outcome.details); !note.empty()) Line(ErrorLine(book.source, note));
}

void ConsoleReport::Finish(std::size_t total, const RunSummary& run, const std::string& firstNotTried, StopCause cause) {
  ClearProgress();
  // Both counts are unsigned, so run.started must not exceed total or the difference wraps around.
  const std::size_t notTried = total - run.started;
  const std::size_t failed = run.failures;
  // With -q only a full disk is still worth a word, and then just the line that says why the run
  // stopped.
  if (settings_.verbosity == Verbosity::Quiet && cause != StopCause::DiskFull) return;
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  const std::string folders = folderFailures_ > 0 ? count(folderFailures_, "folder failed", "folders failed") : "";
  // Repeats the failures in one place, where they may have scrolled away. A run of one book with
  // one failure skips this, since its line was just printed.
  if (settings_.verbosity != Verbosity::Quiet && (failures_.size() > 1 || folderFailures_ > 0 || (!failures_.empty() && total > 1))) {
    std::string head = "pagewisp-cli: ";
    // Three failures in 12 books and one failed folder read "3 of 12 books failed, 1 folder
    // failed". When only folders failed, the book count is dropped.
    if (failed > 0 || folderFailures_ == 0) {
      head += std::to_string(failed) + " of " + count(total, "book failed", "books failed");
      if (!folders.empty()) head += ", " + folders;
    } else {
      head += folders;
    }
    std::fprintf(err_, "%s:\n", head.c_str());
    // The entries were escaped when they were stored, so they are printed as they stand.
    for (const std::string& failure : failures_) std::fprintf(err_, "  %s\n", failure.c_str());
  }
  std::string why;
  switch (cause) {
    case StopCause::DiskFull:
      why = "stopped: the disk filled (" + SystemErrorText(run.diskFullError) + "); the texts written are whole";
      break;
    case StopCause::FailFast:
      why = "stopped after the first failure (--fail-fast)";
      break;
    case StopCause::StopRequest:
      why = "stopped on request";
      break;
    case StopCause::None:
      // Nothing said why: the count alone, never a cause that was not it.
      if (notTried > 0) why = "stopped";
      break;
  }
  if (!why.empty()) {
    // firstNotTried is used only here, so it matters only when some book was left. Four books left
    // after a stop request read "stopped on request; 4 books not tried, from NAME on".
    if (notTried > 0) {
      why += "; " + count(notTried, "book", "books") + " not tried, from " + EscapeName(firstNotTried) + " on";
      // Workers spread over folders may have taken books after it before the run stopped.
      if (run.triedAfterFirstNotTried > 0)
        why += " (" + std::to_string(run.triedAfterFirstNotTried) + " after it were tried before the stop)";
    }
    std::fprintf(err_, "pagewisp-cli: %s\n", why.c_str());
  }
  if (settings_.verbosity == Verbosity::Quiet) {
    std::fflush(err_);
    return;
  }
  // A test run has no skipped count to show. The failed count comes from run, not from the size of
  // failures_, which also holds folders.
  std::string last = settings_.test ? std::to_string(converted_) + " tested whole, " + std::to_string(failed) + " failed"
                                    : std::to_string(converted_) + " converted, " + std::to_string(skipped_) +
                                          " skipped, " + std::to_string(failed) + " failed";
  if (!folders.empty()) last += ", " + folders;
  std::fprintf(err_, "%s\n", last.c_str());
  std::fflush(err_);
}

void ConsoleReport::ClearProgress() {
  // A width of 0 means no progress line is on screen, so a run without one never gets stray blanks
  // or carriage returns in its output.
  if (progressWidth_ == 0) return;
  std::fprintf(err_, "\r%s\r", std::string(progressWidth_, ' ').c_str());
  std::fflush(err_);
  progressWidth_ = 0;
}
