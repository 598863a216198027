// Every committed corpus file runs through its fuzz target: an input that once found a
// fault, or that reaches a corner of the code, keeps being checked by the ordinary suite.
#include "fuzz/fuzz_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orbelwick::fuzz {
namespace {

std::filesystem::path corpus_of(FuzzTarget const& target)
{
    return std::filesystem::path(ORBELWICK_FUZZ_CORPUS_DIR) / std::string(target.name);
}

std::vector<std::uint8_t> read_bytes(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

class CorpusReplay : public testing::TestWithParam<FuzzTarget> { };

TEST_P(CorpusReplay, EveryCommittedInputPassesItsTarget)
{
    FuzzTarget const target = GetParam();
    std::filesystem::path const folder = corpus_of(target);
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "no corpus at " << folder;

    std::vector<std::filesystem::path> files;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << "empty corpus at " << folder;

    for (auto const& file : files) {
        // A broken invariant aborts the process; this line then names the input.
        std::fprintf(stderr, "replaying %s\n", file.c_str());
        std::vector<std::uint8_t> const bytes = read_bytes(file);
        // libFuzzer never hands a null pointer; keep that true for empty files as well.
        std::uint8_t const none = 0;
        EXPECT_EQ(target.one_input(bytes.empty() ? &none : bytes.data(), bytes.size()), 0) << file;
    }
}

// The empty input and a few bytes that are no valid text of any kind.
TEST_P(CorpusReplay, DegenerateInputsPassEveryTarget)
{
    FuzzTarget const target = GetParam();
    std::vector<std::vector<std::uint8_t>> const inputs {
        {},
        { 0 },
        { 0xFF, 0xFE, 0x00, 0x80 },
        { '%' },
        { '{' },
        { '"', '\\', 'u', 'D', '8', '0', '0', '"' },
    };
    for (auto const& bytes : inputs) {
        std::uint8_t const none = 0;
        EXPECT_EQ(target.one_input(bytes.empty() ? &none : bytes.data(), bytes.size()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, testing::ValuesIn(fuzz_targets),
    [](testing::TestParamInfo<FuzzTarget> const& info) { return std::string(info.param.name); });

}
}
