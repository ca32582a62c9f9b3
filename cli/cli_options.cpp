/*
 * Turns the command line of pagewisp-cli into one answer: the options of a run, the help text, the
 * version text or a usage error. ParseCommandLine declares the options to CLI11, has
 * CheckSpellings look over the raw arguments, lets CLI11 fill in the variables bound to the
 * options, and then checks single values before CheckModes judges how they combine. The first
 * fault found ends the work and is the only one reported. Standard exceptions raised on the way
 * become usage errors too, so the caller has just the answer's kind to look at.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/line_escape.h"

#include "pagewisp_version.h"  // made by the build from project()'s version

const char* const kUsageLine =
    "Usage: pagewisp-cli [OPTIONS] BOOK... | BOOK -o TARGET | -r FOLDER [-o TARGET_FOLDER [--keep-tree]]";

namespace {

// Only kind and text are set here; the options keep their defaults and mean nothing in such an
// answer.
ParsedCommandLine UsageError(std::string fault) {
  ParsedCommandLine parsed;
  parsed.kind = ParsedCommandLine::Kind::UsageError;
  parsed.text = std::move(fault);
  return parsed;
}

// How an option is named in a message: "-j (--jobs)", or the long name alone.
std::string Shown(const CLI::Option& option) {
  // front() needs a long name, which every dashed option declared below has. Where there are
  // several, the first one declared is shown: "-r,--recursive,--folder" becomes "-r
  // (--recursive)".
  const auto& shortNames = option.get_snames();
  const std::string longName = "--" + option.get_lnames().front();
  return shortNames.empty() ? longName : "-" + shortNames.front() + " (" + longName + ")";
}

// Spellings CLI11 takes in a way nobody means: "--encoding= BOOK" would make BOOK the encoding, and a
// flag given a value ("--salvage=no", "-q=1") would be taken or turned off quietly.
std::string CheckSpellings(const CLI::App& app, int argc, const char* const* argv) {
  // Needs the options declared already, since it looks them up, but has to see argv itself: once
  // CLI11 has parsed, the '=' spellings can no longer be told apart. An empty result means no
  // fault.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;  // books from here on, whatever they look like
    const std::size_t equals = arg.find('=');
    // A plain book name such as a=b.ebk does not begin with '-' and is passed over.
    if (equals == std::string_view::npos || arg.size() < 2 || arg[0] != '-') continue;
    const bool isLong = arg.starts_with("--");
    // A short option's value follows it directly ("-r=x" is the folder "=x"): only flags can be misspelt.
    if (!isLong && equals != 2) continue;
    const CLI::Option* option = app.get_option_no_throw(std::string(arg.substr(0, equals)));
    // An unknown name is left for CLI11's own parse to deal with.
    if (!option) continue;
    // CLI11 expects no values for a flag, so "-q=1" (the '=' at index 2, looked up as "-q") stops
    // here. "-r=x" passes this test and the next. In "--encoding=" the '=' is at index 10 of 11
    // characters, so nothing follows it and the next test refuses it.
    if (option->get_expected_max() == 0) return Shown(*option) + " takes no value";
    if (isLong && equals + 1 == arg.size()) return Shown(*option) + " needs a value after '='";
  }
  return {};
}

// A value the user gave, quoted and escaped so that it prints on one line.
std::string Quoted(const std::string& value) { return "'" + EscapeName(value) + "'"; }

// -j's value: a whole number of books from 1 to kMaxJobs, in plain digits.
std::optional<unsigned> ParseJobs(const std::string& text) {
  // These tests come before stoul because it would skip leading blanks, accept a sign and ignore
  // trailing letters, and would throw on text without digits or on a number too large. Three
  // digits reach 999 at most, so neither the conversion nor the cast can overflow. "8" and "008"
  // both give 8; "+8", "8x" and "0008" are refused.
  if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c >= '0' && c <= '9';
      }))
    return std::nullopt;
  const unsigned jobs = static_cast<unsigned>(std::stoul(text));
  if (jobs < 1 || jobs > kMaxJobs) return std::nullopt;
  return jobs;
}

// Mixes that CLI11 cannot express on its own.
std::string CheckModes(const CliOptions& options) {
  // With -r every path returns inside this block, so the checks after it can take it that no
  // folder was given.
  if (options.folder) {
    if (!options.books.empty()) return "books cannot be given together with -r";
    if (options.output && *options.output == "-") return "-o - takes one book, not -r";
    if (options.keepTree && !options.output) return "--keep-tree needs -o TARGET_FOLDER";
    if (options.test && options.output) return "-t writes nothing; -o has no use with it";
    return {};
  }
  // From here on there is at least one book, and the options that only make sense while walking a
  // folder are refused rather than ignored.
  if (options.books.empty()) return "no books given";
  if (options.keepTree) return "--keep-tree needs -r FOLDER";
  if (options.allFiles) return "--all-files needs -r FOLDER";
  if (options.followLinks) return "-L needs -r FOLDER";
  // This holds even when the target is a folder: "a.ebk b.ebk -o texts/" is refused, while "a.ebk
  // -o texts/" goes through.
  if (options.output && options.books.size() > 1) return "-o takes one book (or -r FOLDER), not several";
  if (options.test && options.output) return "-t writes nothing; -o has no use with it";
  if (options.ToStandardOutput() && options.skipExisting) return "--skip-existing has no use with -o -";
  return {};
}

// Fixed text that nothing ties to the code it describes. Exit statuses, naming rules and selection
// rules are stated here as promises to the user, so a change to any of them has to be made here as
// well.
const char* const kFooter =
    "Selection: with -r, the regular files below FOLDER whose names end in .ebk or .ebk2 (any case),\n"
    "or every regular file with --all-files, by name within each folder, depth-first. Links to files\n"
    "count as files; links to folders are entered with -L only. Other entries are passed over (-v names\n"
    "them); a folder that cannot be listed is a failure, and so is, on Windows, a folder whose name\n"
    "ends in a dot or a blank (Windows would open the folder without them). The -o folder, below\n"
    "FOLDER, is never taken: its own texts never become books, and a line names the books it holds.\n"
    "\n"
    "Texts go beside their books, or into -o TARGET_FOLDER (flat, or rebuilding the subfolders with\n"
    "--keep-tree). Two books that would write one text file get 'a.txt', 'a (2).txt', ... (-v shows\n"
    "the name used); a file that existed before the run is replaced. Each text is written under a\n"
    "hidden temporary name and put in place only when the book converted whole, so a failing or\n"
    "interrupted book never leaves a partial file or spoils an older text. A folder under a text's\n"
    "name is never replaced: the book fails ('a.txt is a folder'), or takes the next number when the\n"
    "run writes texts into that folder. A book that changes while it is read fails.\n"
    "\n"
    "Blocks are counted from 1 in every message. Names in messages are escaped so that each stays on\n"
    "one line and no two look alike: \\n, \\x1b, a doubled backslash, \\u{202e} for characters that\n"
    "reorder or hide text. A file that is no EBK2 book is called so, with a guess of what it is.\n"
    "\n"
    "Examples:\n"
    "  pagewisp-cli book.ebk2                      writes book.txt beside it\n"
    "  pagewisp-cli *.ebk *.ebk2                   every book named, going on after a failure\n"
    "  pagewisp-cli book.ebk2 -o out.txt           into exactly out.txt\n"
    "  pagewisp-cli book.ebk2 -o texts/            into texts/book.txt\n"
    "  pagewisp-cli book.ebk2 -o - --encoding utf-8 | less    the text on standard output\n"
    "  pagewisp-cli -r library                     every book below library, each text beside its book\n"
    "  pagewisp-cli -r library -o texts            ... all into the folder texts (made if missing)\n"
    "  pagewisp-cli -r library -o texts --keep-tree   ... rebuilding library's subfolders under texts\n"
    "  pagewisp-cli -r library -o texts --skip-existing   resume a batch that was interrupted\n"
    "  pagewisp-cli -t -r library                  check every book, write nothing\n"
    "  pagewisp-cli --salvage damaged.ebk2         keep every block that still reads\n"
    "\n"
    "Messages, progress and the summary go to standard error; standard output carries text only.\n"
    "Exit status: 0 every book converted (or was skipped), 1 something failed, 2 a usage error (a\n"
    "malformed option value included, before any book is touched), 130 interrupted (Ctrl-C),\n"
    "143 terminated, 129 hung up (the terminal closed); an interrupted run leaves no temporary file\n"
    "behind and says how far it got. A full disk stops the run: no book starts after it, and the\n"
    "texts already written stay whole. With UTF-8 or GB 18030, UTF-16 that is not well formed is\n"
    "written as U+FFFD and a line says so ('3 unpaired surrogates written as U+FFFD'); the book still\n"
    "counts as converted.";

}  // namespace

// Takes its own copy of the name because it is lowered in place; the caller's text keeps its
// spelling for the error message. Blanks are not trimmed, and an unknown or empty name gives
// nullopt.
std::optional<TextEncoding> ParseEncodingName(std::string name) {
  // The parameter is unsigned char because tolower is undefined for negative values, which bytes
  // above 0x7F would be where char is signed.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A bare "utf-16" means little-endian here. "UTF-16" is lowered first and so matches too.
  if (name == "utf-16le" || name == "utf16le" || name == "utf-16" || name == "utf16") return TextEncoding::Utf16Le;
  if (name == "utf-8" || name == "utf8") return TextEncoding::Utf8;
  if (name == "utf-8-bom" || name == "utf8bom" || name == "utf8-bom" || name == "utf-8bom") {
    return TextEncoding::Utf8Bom;
  }
  // "gbk" chooses GB 18030 rather than an encoding of its own, so the output may hold four-byte
  // characters that GBK lacks.
  if (name == "gb18030" || name == "gb-18030" || name == "gbk") return TextEncoding::Gb18030;
  return std::nullopt;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, unsigned defaultJobs) {
  try {
    // The options below are bound to these variables by reference and written during app.parse, so
    // they are declared before app and outlive it.
    CliOptions options;
    std::string encodingName = "utf-16le";
    std::string jobsText;
    bool quiet = false;
    bool verbose = false;
    bool version = false;
    bool keepGoing = false;
    // The caller's default is pulled into range quietly, so 0 becomes 1. A number the user typed
    // after -j is refused instead when it is out of range.
    options.jobs = std::clamp(defaultJobs, 1u, kMaxJobs);

    CLI::App app{"Converts EBK2 e-books (*.ebk, *.ebk2) into text files.", "pagewisp-cli"};
    // A name without dashes makes this a positional option, and the vector collects every such
    // argument in the order given.
    app.add_option("BOOK", options.books,
                   "Books to convert, each into a text file beside it (the extension replaced by .txt)")
        ->type_name("");
    // Stays unset unless -o is given, which lets the later checks tell a missing -o from an empty
    // name.
    app.add_option("-o,--output", options.output,
                   "With one book: exactly this text file ('-': standard output), or into this folder when "
                   "it is one or ends in '/' (made if missing). With -r: the folder the text files go into "
                   "(made if missing)")
        ->type_name("TARGET");
    app.add_option("-r,--recursive,--folder", options.folder,
                   "Convert the books below FOLDER, at any depth; each text beside its book unless -o is given")
        ->type_name("FOLDER");
    app.add_flag("--keep-tree", options.keepTree,
                 "With -r and -o: rebuild the source's subfolders under the target folder");
    app.add_flag("--all-files", options.allFiles, "With -r: take every regular file, not only *.ebk and *.ebk2");
    app.add_flag("-L,--follow-links", options.followLinks,
                 "With -r: enter links to folders too (each folder is still listed once)");
    app.add_flag("--fail-fast", options.failFast,
                 "Stop at the first failure (books already started finish); the rest are not tried");
    // Not passed on in the options, as going on is the default. It is read only to catch -k
    // together with --fail-fast.
    app.add_flag("-k,--keep-going", keepGoing, "Go on after a failure (the default)");
    app.add_flag("--skip-existing", options.skipExisting,
                 "Leave a book alone when its text file already exists (resumes a batch); books whose\n"
                 "text names clash within the run (numbered a (2).txt, ...) are converted again; a folder\n"
                 "under the text's name is no text (the book fails)");
    app.add_flag("--salvage", options.salvage,
                 "Write every block that reads, leave out the damaged ones and name the first ten (counts as failed)");
    app.add_flag("-t,--test", options.test,
                 "Read and inflate every book whole and write nothing; -v gives blocks and text size");
    app.add_flag("--sync", options.sync,
                 "Put each text on the disk (fsync) before renaming it into place, and its folder after: "
                 "slower, but a crash or power cut leaves the old text or the new one whole");
    // The pointer is kept so that its count can tell later whether -j was given at all; if not,
    // jobsText stays empty and the clamped default stands. The range in this help text is written
    // out by hand, while the check uses kMaxJobs, so the two have to be changed together.
    auto* jobsOption =
        app.add_option("-j,--jobs", jobsText, "Worker threads for books and their blocks, 1 to 64 (default: the number of cores)")
            ->type_name("N");
    auto* encodingOption =
        app.add_option("--encoding", encodingName,
                       "utf-16le (the default; also utf16le, utf-16), utf-8 (utf8), utf-8-bom (utf8bom) or\n"
                       "gb18030 (also gbk: GB 18030 holds GBK, so a reader that asks for GBK reads it for\n"
                       "GBK's characters), any case; GB 18030 holds every character and has no byte-order\n"
                       "mark; UTF-8 and GB 18030 say how many unpaired surrogates they wrote as U+FFFD")
            ->type_name("ENCODING");
    auto* quietFlag = app.add_flag("-q,--quiet", quiet, "Print failures only");
    auto* verboseFlag = app.add_flag("-v,--verbose", verbose, "Print one line per book and per entry passed over");
    // CLI11 applies this in both directions and reports the pair as a parse error, so quiet and
    // verbose are not both true once parsing has succeeded.
    quietFlag->excludes(verboseFlag);
    app.footer(kFooter);
    // An ordinary flag, looked at only after a successful parse: an unknown option beside it is
    // reported first.
    app.add_flag("--version", version, "Print the version and exit");

    // Runs before the parse, so a misspelt flag is reported even when --help is also present.
    if (std::string fault = CheckSpellings(app, argc, argv); !fault.empty()) return UsageError(fault);
    try {
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
      // CallForHelp derives from ParseError, so its handler has to stand before the other one; in
      // the reverse order --help would come out as a usage error.
      ParsedCommandLine parsed;
      parsed.kind = ParsedCommandLine::Kind::Help;
      parsed.text = app.help();
      return parsed;
    } catch (const CLI::ParseError& e) {
      return UsageError(e.what());
    }

    if (version) {
      // argc counts the program's own name, so "pagewisp-cli --version" makes 2 and anything more
      // is refused. This comes before CheckModes, which would otherwise complain that no books
      // were given.
      if (argc > 2) return UsageError("--version takes nothing else");
      ParsedCommandLine parsed;
      parsed.kind = ParsedCommandLine::Kind::Version;
      parsed.text = std::string("pagewisp-cli ") + PAGEWISP_VERSION_TEXT;
      return parsed;
    }
    // Values CLI11 hands over as text, each checked here so that its message says what it takes.
    if (jobsOption->count() > 0) {
      const std::optional<unsigned> jobs = ParseJobs(jobsText);
      if (!jobs) {
        return UsageError(Shown(*jobsOption) + " takes a whole number of books from 1 to " +
                          std::to_string(kMaxJobs) + ", not " + Quoted(jobsText));
      }
      options.jobs = *jobs;
    }
    // Without --encoding the preset "utf-16le" passes through the same lookup, so the default
    // needs no case of its own.
    const std::optional<TextEncoding> encoding = ParseEncodingName(encodingName);
    if (!encoding) {
      return UsageError(Shown(*encodingOption) + " takes utf-16le, utf-8, utf-8-bom or gb18030, not " + Quoted(encodingName));
    }
    options.encoding = *encoding;
    // A quoted shell variable that is unset arrives as an empty argument. This check and the two
    // after it name the option at fault instead of letting an empty path reach the run.
    if (options.output && options.output->empty()) {
      return UsageError("-o (--output) takes a file or folder name ('-' for standard output), not an empty one");
    }
    if (options.folder && options.folder->empty()) {
      return UsageError("-r (--recursive) takes a folder name, not an empty one");
    }
    for (const std::string& book : options.books) {
      if (book.empty()) return UsageError("a BOOK is an empty name");
    }
    options.verbosity = quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;
    if (keepGoing && options.failFast) return UsageError("-k and --fail-fast contradict each other");
    // Comes last, so a bad value is reported before a bad mix: "-r lib a.ebk -j 0" complains about
    // -j, not about the book.
    if (std::string fault = CheckModes(options); !fault.empty()) return UsageError(fault);

    ParsedCommandLine parsed;
    parsed.kind = ParsedCommandLine::Kind::Run;
    // options is empty of its contents after the move. app still refers to it, so nothing may
    // parse or read through app from here on.
    parsed.options = std::move(options);
    return parsed;
  } catch (const std::exception& e) {
    // CLI11 reports its own misuse by exceptions too; nothing of it may escape.
    return UsageError(e.what());
  }
}
