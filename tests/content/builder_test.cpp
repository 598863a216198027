// The asset-table generator's steps: the perfect-hash search, Brotli settings, literals.
#include "content/brotli_decode.h"
#include "content/perfect_hash.h"
#include "tools/asset_table_gen/brotli_compress.h"
#include "tools/asset_table_gen/perfect_hash_builder.h"
#include "tools/asset_table_gen/table_writer.h"

#include <gtest/gtest.h>

#include <set>

namespace orbelwick {
namespace {

TEST(PerfectHashBuilder, EveryKeyGetsItsOwnSlotForEveryTableSize)
{
    for (std::size_t n = 0; n <= 300; n += (n < 20 ? 1 : 37)) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < n; ++i)
            keys.push_back("/assets/file-" + std::to_string(i) + ".js");
        auto const layout = build_perfect_hash(keys);
        ASSERT_TRUE(layout) << n;
        ASSERT_EQ(layout->slot_keys.size(), n);
        EXPECT_EQ(layout->displacements.size(), (n + 4) / 5) << n;
        EXPECT_EQ(std::set<std::size_t>(layout->slot_keys.begin(), layout->slot_keys.end()).size(), n);

        // Looking each key up through the runtime lookup finds it in its slot.
        std::vector<PerfectHashEntry<std::size_t>> entries(n);
        for (std::size_t slot = 0; slot < n; ++slot)
            entries[slot] = { keys[layout->slot_keys[slot]], layout->slot_keys[slot] };
        PerfectHashMap<std::size_t> const map { layout->hash_seed, layout->displacements, entries };
        for (std::size_t k = 0; k < n; ++k) {
            auto const* entry = find_entry(map, keys[k]);
            ASSERT_TRUE(entry) << keys[k];
            EXPECT_EQ(entry->value, k);
        }
        EXPECT_FALSE(find_entry(map, "/not-a-key"));
    }
}

TEST(PerfectHashBuilder, IsReproducible)
{
    std::vector<std::string> const keys { "/index.html", "/a.js", "/b.css", "/c/d.png", "/e", "/f", "/g" };
    auto const first = build_perfect_hash(keys);
    auto const second = build_perfect_hash(keys);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->hash_seed, second->hash_seed);
    EXPECT_EQ(first->slot_keys, second->slot_keys);
}

TEST(PerfectHashBuilder, OneKeyGetsOnePair)
{
    std::vector<std::string> const keys { "/index.html" };
    auto const layout = build_perfect_hash(keys);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->displacements.size(), 1u);
    EXPECT_EQ(layout->slot_keys, std::vector<std::size_t> { 0 });
}

TEST(PerfectHashBuilder, DuplicateKeysHaveNoLayout)
{
    std::vector<std::string> const keys { "/a", "/a" };
    EXPECT_FALSE(build_perfect_hash(keys));
}

TEST(BrotliCompress, StreamsDeclareA22BitWindowAndRoundTrip)
{
    for (std::size_t size : { 0u, 1u, 100u, 4096u, 5000u, 70000u }) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
        auto const stream = brotli_compress(bytes);
        ASSERT_TRUE(stream) << size;
        ASSERT_FALSE(stream->empty());
        // RFC 7932 section 9.1: "1" then n = 5 in three bits means WBITS = 17 + 5.
        EXPECT_EQ((*stream)[0] & 0x0F, 0x0B) << size;
        EXPECT_EQ(brotli_decode(*stream), bytes) << size;
    }
}

TEST(TableWriter, KeysBecomeSafeLiterals)
{
    EXPECT_EQ(cpp_string_literal("/index.html"), "\"/index.html\"");
    EXPECT_EQ(cpp_string_literal("/a\"b\\c?d"), "\"/a\\042b\\134c\\077d\"");
    EXPECT_EQ(cpp_string_literal("/\xD9\x85\n"), "\"/\\331\\205\\012\"");
}

}
}
