// Replays inputs through a fuzz target's entry point, without libFuzzer: each
// argument is a file, or a folder whose files are all replayed in name order.
// A fault in the target aborts the program; an argument with nothing to replay
// fails it, so that a misspelt corpus folder cannot pass unnoticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const fs::path& argument)
{
    std::error_code error;
    if (!fs::is_directory(argument, error))
        return fs::is_regular_file(argument, error) ? std::vector<fs::path> { argument }
                                                    : std::vector<fs::path> {};
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(argument, error)) {
        if (entry.is_regular_file(error))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool Replay(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open())
        return false;
    const std::vector<char> bytes { std::istreambuf_iterator<char>(in),
        std::istreambuf_iterator<char>() };
    if (in.bad())
        return false;
    // A heap block of exactly the input's size, as libFuzzer passes it, so
    // that the sanitizers see a read past its end.
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <file or folder>...\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<fs::path> inputs = InputsOf(argv[i]);
        if (inputs.empty()) {
            std::fprintf(stderr, "%s: nothing to replay\n", argv[i]);
            ++failures;
        }
        for (const fs::path& input : inputs) {
            std::printf("%s\n", input.c_str());
            std::fflush(stdout);
            if (!Replay(input)) {
                std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
                ++failures;
            }
        }
        std::printf("%zu inputs replayed from %s\n", inputs.size(), argv[i]);
    }
    return failures == 0 ? 0 : 1;
}
