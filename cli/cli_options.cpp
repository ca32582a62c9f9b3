#include "cli/cli_options.h"

#include <exception>

#include <CLI/CLI.hpp>

const char* const kUsageLine =
    "Usage: pagewisp-cli [OPTIONS] BOOK... | BOOK -o TARGET | -r FOLDER [-o TARGET_FOLDER] [--keep-tree]";

namespace {

ParsedCommandLine UsageError(std::string fault) {
  ParsedCommandLine parsed;
  parsed.kind = ParsedCommandLine::Kind::UsageError;
  parsed.text = std::move(fault);
  return parsed;
}

// Mixes that CLI11 cannot express on its own.
std::string CheckModes(const CliOptions& options) {
  if (options.folder) {
    if (!options.books.empty()) return "books cannot be given together with -r";
    return {};
  }
  if (options.books.empty()) return "no books given";
  if (options.keepTree) return "--keep-tree needs -r FOLDER";
  if (options.output && options.books.size() > 1) return "-o takes one book (or -r FOLDER), not several";
  return {};
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  try {
    CliOptions options;
    std::string encodingName = "utf-16le";
    bool quiet = false;
    bool verbose = false;
    bool version = false;

    CLI::App app{"Converts EBK2 e-books (*.ebk, *.ebk2) into text files.", "pagewisp-cli"};
    app.add_option("BOOK", options.books,
                   "Books to convert, each into a text file beside it (the extension replaced by .txt)")
        ->type_name("");
    app.add_option("-o,--output", options.output,
                   "With one book: exactly this text file. With -r: the folder the text files go into")
        ->type_name("TARGET");
    app.add_option("-r,--folder", options.folder,
                   "Convert every file below FOLDER, at any depth (into FOLDER itself unless -o is given)")
        ->type_name("FOLDER");
    app.add_flag("--keep-tree", options.keepTree,
                 "With -r: rebuild the source's subfolders under the target folder instead of flattening");
    app.add_flag("-k,--keep-going", options.keepGoing,
                 "Convert the remaining books after a failure and list every failure at the end");
    app.add_flag("--skip-existing", options.skipExisting,
                 "Leave a book alone when its text file already exists");
    app.add_option("--encoding", encodingName, "utf-16le (the default), utf-8 or utf-8-bom")
        ->check([](const std::string& name) {
          return name == "utf-16le" || name == "utf-8" || name == "utf-8-bom"
                     ? std::string()
                     : "unknown encoding " + name + " (utf-16le, utf-8 or utf-8-bom)";
        })
        ->type_name("ENCODING");
    auto* quietFlag = app.add_flag("-q,--quiet", quiet, "Print failures only");
    auto* verboseFlag = app.add_flag("-v,--verbose", verbose, "Print one line per book");
    quietFlag->excludes(verboseFlag);
    app.footer(
        "Examples:\n"
        "  pagewisp-cli book.ebk2                   writes book.txt beside it\n"
        "  pagewisp-cli a.ebk b.ebk2 -k             both, going on after a failure\n"
        "  pagewisp-cli book.ebk2 -o out.txt        into exactly out.txt\n"
        "  pagewisp-cli -r library -o texts         every file below library into texts\n"
        "  pagewisp-cli --encoding utf-8 book.ebk2  UTF-8 instead of UTF-16LE\n"
        "\nExit status: 0 every book converted or skipped, 1 a book failed, 2 a usage error.");
    app.add_flag("--version", version, "Print the version and exit");

    try {
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
      ParsedCommandLine parsed;
      parsed.kind = ParsedCommandLine::Kind::Help;
      parsed.text = app.help();
      return parsed;
    } catch (const CLI::ParseError& e) {
      return UsageError(e.what());
    }

    if (version) {
      ParsedCommandLine parsed;
      parsed.kind = ParsedCommandLine::Kind::Version;
      parsed.text = std::string("pagewisp-cli ") + PAGEWISP_VERSION;
      return parsed;
    }

    options.encoding = encodingName == "utf-8"       ? TextEncoding::Utf8
                       : encodingName == "utf-8-bom" ? TextEncoding::Utf8Bom
                                                     : TextEncoding::Utf16Le;
    options.verbosity = quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;

    if (std::string fault = CheckModes(options); !fault.empty()) return UsageError(fault);

    ParsedCommandLine parsed;
    parsed.kind = ParsedCommandLine::Kind::Run;
    parsed.options = std::move(options);
    return parsed;
  } catch (const std::exception& e) {
    // CLI11 reports its own misuse by exceptions too; nothing of it may escape.
    return UsageError(e.what());
  }
}
