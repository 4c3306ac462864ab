// Feeds every file of the folders (or files) named on the command line to the fuzz
// entry, once each. Used to replay seeds and past findings without libFuzzer.
//
// A folder that holds a file "expected" lists, one line each, a file of the folder, a
// tab and the result the entry must report for it ("#" starts a comment). Every other
// file of such a folder must be listed, and every listed file must be there: the replay
// fails when a finding's result changes, when a finding is added without its result, or
// when one goes missing.
//
// With "--results" first, each file's result is printed as a line of such a list, to
// record the results of new findings.

#include "FuzzResult.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

const char* const kExpectedName = "expected";

std::int64_t RunFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    lastFuzzResult = 0;
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return lastFuzzResult;
}

// The results listed in `folder`/expected; false, with the reason on standard error, for
// a line that cannot be read.
bool ReadExpected(const std::filesystem::path& file, std::map<std::string, std::int64_t>& expected)
{
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        std::size_t used = 0;
        try {
            if (tab == std::string::npos || tab == 0)
                throw std::invalid_argument("no tab");
            expected[line.substr(0, tab)] = std::stoll(line.substr(tab + 1), &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || tab + 1 + used != line.size()) {
            std::fprintf(stderr, "%s:%d: not \"FILE<tab>RESULT\"\n", file.c_str(), number);
            return false;
        }
    }
    return true;
}

bool printResults = false;

// Replays the folder's files in name order; false when a recorded result does not hold.
bool RunFolder(const std::filesystem::path& root, int& count)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec))
        if (entry.is_regular_file() && entry.path().filename() != kExpectedName)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    const std::filesystem::path expectedFile = root / kExpectedName;
    const bool checked = std::filesystem::is_regular_file(expectedFile, ec);
    std::map<std::string, std::int64_t> expected;
    if (checked && !ReadExpected(expectedFile, expected))
        return false;

    bool ok = true;
    for (const std::filesystem::path& file : files) {
        const std::int64_t result = RunFile(file);
        ++count;
        const std::string name = file.lexically_relative(root).string();
        if (printResults)
            std::printf("%s\t%lld\n", name.c_str(), static_cast<long long>(result));
        if (!checked)
            continue;
        const auto listed = expected.find(name);
        if (listed == expected.end()) {
            std::fprintf(stderr, "%s: no result recorded (it gives %lld)\n", file.c_str(),
                         static_cast<long long>(result));
            ok = false;
            continue;
        }
        if (listed->second != result) {
            std::fprintf(stderr, "%s: gives %lld, recorded %lld\n", file.c_str(), static_cast<long long>(result),
                         static_cast<long long>(listed->second));
            ok = false;
        }
        expected.erase(listed);
    }
    for (const auto& [name, result] : expected) {
        std::fprintf(stderr, "%s: recorded (%lld) but missing\n", (root / name).c_str(),
                     static_cast<long long>(result));
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    int count = 0;
    bool ok = true;
    int first = 1;
    if (argc > 1 && std::string(argv[1]) == "--results") {
        printResults = true;
        first = 2;
    }
    for (int i = first; i < argc; ++i) {
        const std::filesystem::path root(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_regular_file(root, ec)) {
            RunFile(root);
            ++count;
        } else if (std::filesystem::is_directory(root, ec)) {
            ok = RunFolder(root, count) && ok;
        } // a folder without findings yet
    }
    std::printf("replayed %d inputs\n", count);
    return ok ? 0 : 1;
}
