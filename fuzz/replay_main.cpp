// Runs a libFuzzer target without libFuzzer, where there is none (the Windows build under Wine):
// every file of the corpus folders given, and every single-bit change of its first bytes, through
// LLVMFuzzerTestOneInput. A target reports a fault by aborting, which fails the run.
//   replay CORPUS_FOLDER...
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The leading bytes pick capacities and wrappers in our targets and hold the stream headers; flips
// further in mostly repeat what the corpus already reaches.
constexpr std::size_t kFlippedBytes = 96;

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  long inputs = 0, runs = 0;
  for (int a = 1; a < argc; ++a) {
    std::error_code error;
    if (!fs::is_directory(argv[a], error)) {
      std::fprintf(stderr, "replay: %s is not a folder\n", argv[a]);
      return 2;
    }
    for (const auto& entry : fs::directory_iterator(argv[a])) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ++inputs;
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++runs;
      for (std::size_t i = 0; i < bytes.size() && i < kFlippedBytes; ++i)
        for (int bit = 0; bit < 8; ++bit) {
          bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ (1u << bit));
          LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
          bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ (1u << bit));
          ++runs;
        }
    }
  }
  std::printf("replay: %ld inputs, %ld runs, no fault\n", inputs, runs);
  return inputs > 0 ? 0 : 1;
}
