// Without libFuzzer (the GCC builds), each fuzz target is this main around its entry point: it
// runs every file of the folders or files it is given, so the seed corpus and every input that
// once found a fault stay a test under the sanitizers of that build.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void run_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg = argv[i];
    if (std::filesystem::is_directory(arg)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(arg))
        if (e.is_regular_file()) run_file(e.path()), ++runs;
    } else {
      run_file(arg);
      ++runs;
    }
  }
  std::printf("%s: %ld inputs ran\n", argc > 0 ? argv[0] : "fuzz", runs);
  return runs > 0 ? 0 : 1;
}
