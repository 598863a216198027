#include "content/asset_key.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

struct KeyCase {
    char const* path;
    char const* key;
};

TEST(AssetKey, OfPaths)
{
    KeyCase const cases[] = {
        { "index.html", "/index.html" },
        { "/index.html", "/index.html" },
        { "\\index.html", "/index.html" },
        { "assets/app.js", "/assets/app.js" },
        { "assets\\app.js", "/assets/app.js" },
        { "assets//app.js", "/assets/app.js" },
        { "assets\\\\/app.js", "/assets/app.js" },
        { "./assets/./app.js", "/assets/app.js" },
        { "/./index.html/.", "/index.html" },
        { "assets/app.js/", "/assets/app.js" },
        { "", "/" },
        { "/", "/" },
        { ".", "/" },
        { "//", "/" },
        // ".." is kept as written, never resolved.
        { "a/../b", "/a/../b" },
        { "..", "/.." },
        { "../..", "/../.." },
        // Case and non-ASCII bytes are kept.
        { "Index.HTML", "/Index.HTML" },
        { "ملف.txt", "/ملف.txt" },
        { "with space.txt", "/with space.txt" },
        // Drive prefixes, rooted or not.
        { "C:\\web\\index.html", "C:/web/index.html" },
        { "c:/web/index.html", "c:/web/index.html" },
        { "C:index.html", "C:index.html" },
        { "C:\\", "C:" },
        // Share prefixes are always rooted.
        { "\\\\server\\share\\index.html", "\\\\server\\share/index.html" },
        { "\\\\server\\share", "\\\\server\\share" },
        { "\\\\server\\share/a\\b", "\\\\server\\share/a/b" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(asset_key_of(c.path), c.key) << "path \"" << c.path << "\"";
}

TEST(AssetKey, SeparatorFormsAgreeForEveryPathOfASmallAlphabet)
{
    // Every path of up to five characters over {a, ., /} gives the same key written with "\".
    std::string const alphabet = "a./";
    std::vector<std::string> paths { "" };
    for (int length = 1; length <= 5; ++length) {
        std::vector<std::string> longer;
        for (auto const& p : paths) {
            if (p.size() + 1 != static_cast<std::size_t>(length))
                continue;
            for (char c : alphabet)
                longer.push_back(p + c);
        }
        paths.insert(paths.end(), longer.begin(), longer.end());
    }
    for (auto const& path : paths) {
        std::string backslashed = path;
        for (char& c : backslashed) {
            if (c == '/')
                c = '\\';
        }
        std::string const key = asset_key_of(path);
        if (!backslashed.starts_with("\\\\"))
            EXPECT_EQ(asset_key_of(backslashed), key) << path;
        EXPECT_EQ(asset_key_of(key), key) << path;
        EXPECT_TRUE(key.starts_with('/')) << path;
        EXPECT_EQ(key.find("//"), std::string::npos) << path;
    }
}

}
}
