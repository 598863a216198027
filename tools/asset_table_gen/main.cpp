// orbelwick-asset-table-gen WEB_DIR OUTPUT.cpp
//
// Compresses every file below WEB_DIR with Brotli, lays the files out in a perfect-hash map
// keyed by asset key ("/index.html"), and writes the C++ source of
// orbelwick::embedded_asset_table() to OUTPUT.cpp.
#include "content/asset_key.h"
#include "tools/asset_table_gen/brotli_compress.h"
#include "tools/asset_table_gen/perfect_hash_builder.h"
#include "tools/asset_table_gen/table_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int fail(std::string const& message)
{
    std::fprintf(stderr, "orbelwick-asset-table-gen: %s\n", message.c_str());
    return 1;
}

bool read_file(fs::path const& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: orbelwick-asset-table-gen WEB_DIR OUTPUT.cpp");
    fs::path const web_dir = argv[1];
    fs::path const output = argv[2];

    std::error_code error;
    std::vector<fs::path> paths;
    for (fs::recursive_directory_iterator it(web_dir, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file())
            paths.push_back(it->path());
    }
    if (error)
        return fail("cannot read " + web_dir.string() + ": " + error.message());

    std::vector<orbelwick::TableFile> files;
    for (fs::path const& path : paths) {
        std::vector<std::uint8_t> bytes;
        if (!read_file(path, bytes))
            return fail("cannot read " + path.string());
        auto stored = orbelwick::brotli_compress(bytes);
        if (!stored)
            return fail(path.string() + ": " + stored.error().message);
        std::string const relative = path.lexically_relative(web_dir).generic_string();
        files.push_back({ orbelwick::asset_key_of(relative), bytes.size(), std::move(*stored) });
    }
    std::sort(files.begin(), files.end(), [](auto const& a, auto const& b) { return a.key < b.key; });

    std::vector<std::string> keys;
    for (auto const& file : files)
        keys.push_back(file.key);
    auto layout = orbelwick::build_perfect_hash(keys);
    if (!layout)
        return fail(layout.error().message);
    auto page_policy_layout = orbelwick::build_perfect_hash({});
    if (!page_policy_layout)
        return fail(page_policy_layout.error().message);

    std::string const source = orbelwick::write_table_source(
        files, *layout, page_policy_layout->hash_seed, fs::absolute(web_dir).generic_string());

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out)
        return fail("cannot write " + output.string());
    return 0;
}
