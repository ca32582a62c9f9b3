/*
 * Turns the command line into a BenchOptions: defaults are filled in first, arguments then replace
 * them from left to right, and a final check refuses a set that cannot be run. The two child modes
 * leave that path early and hand their request back through a separate parameter.
 */
#include "bench/bench_options.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

const char kUsage[] =
    "usage: pagewisp-bench --work FOLDER [--text FILE] [--sizes MIB,...] [--levels L,...]\n"
    "                      [--folders N,...] [--runs N] [--sections throughput,memory,directory,cli]\n"
    "                      [--cli PATH] [--python-converter PATH] [--plot-data FILE]\n";

// Splits at commas and skips empty items, so "1,,10" gives 1 and 10. Only the leading digits of an
// item count: "10x" gives 10.
template <typename T>
std::vector<T> ParseList(const std::string& text) {
  std::vector<T> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (item.empty()) continue;
    out.push_back(static_cast<T>(std::strtoull(item.c_str(), nullptr, 10)));
  }
  return out;
}

std::vector<std::string> ParseWords(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

}  // namespace

bool BenchOptions::Wants(const std::string& section) const {
  for (const auto& s : sections)
    if (s == section) return true;
  return false;
}

std::optional<BenchOptions> ParseBenchOptions(int argc, char** argv, std::optional<ChildRequest>& child) {
  BenchOptions options;
  options.bookSizes = {1 * kMiB, 10 * kMiB, 100 * kMiB};
  options.levels = {6};
  options.folderCounts = {1000, 10000};
  options.sections = {"throughput", "memory", "directory", "cli"};
#ifdef PAGEWISP_CLI_PATH
  options.cliPath = PAGEWISP_CLI_PATH;
#endif
#ifdef PAGEWISP_PYTHON_CONVERTER
  options.pythonConverter = PAGEWISP_PYTHON_CONVERTER;
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. At the end of argv it gives an empty string: a final "--runs" becomes 0 and a final
    // "--sizes" an empty list, and both end in the usage text.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) return {};
      return argv[++i];
    };
    if (arg == "--child-idle") {
      child = ChildRequest{true, {}, {}};
      return options;
    }
    // With fewer than two paths after it, the option falls through to the unknown-argument error.
    if (arg == "--child-convert" && i + 2 < argc) {
      child = ChildRequest{false, argv[i + 1], argv[i + 2]};
      return options;
    }
    if (arg == "--work") options.workFolder = value();
    else if (arg == "--text") options.textFile = value();
    else if (arg == "--sizes") {
      // The given sizes replace the defaults instead of joining them; "--sizes 1,10" leaves
      // 1048576 and 10485760.
      options.bookSizes.clear();
      for (auto mib : ParseList<std::uint64_t>(value())) options.bookSizes.push_back(mib * kMiB);
    } else if (arg == "--levels") options.levels = ParseList<int>(value());
    else if (arg == "--folders") options.folderCounts = ParseList<std::size_t>(value());
    else if (arg == "--runs") options.runs = std::atoi(value().c_str());
    else if (arg == "--sections") options.sections = ParseWords(value());
    else if (arg == "--cli") options.cliPath = value();
    else if (arg == "--python-converter") options.pythonConverter = value();
    else if (arg == "--plot-data") options.plotData = value();
    else {
      std::fprintf(stderr, "pagewisp-bench: unknown argument %s\n%s", arg.c_str(), kUsage);
      return std::nullopt;
    }
  }
  if (options.workFolder.empty() || options.runs < 1 || options.bookSizes.empty() || options.levels.empty()) {
    std::fputs(kUsage, stderr);
    return std::nullopt;
  }
  return options;
}
