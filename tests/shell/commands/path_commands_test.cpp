/*
 * Pins down the path functions for both path styles, whatever system the tests run on, since the
 * style is an argument and not taken from the host. A table covers the functions of a single path,
 * separate tests cover the basename suffix, join and resolve, and the last test reaches the same
 * functions through registered commands with a fixed path environment.
 */
#include "shell/commands/path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbelwick {
namespace {

// One input path with the expected answer of each single-path function, so a new edge case is one
// more row in the table.
struct OnePathCase {
    PathStyle style;
    std::string_view path;
    std::string_view dirname;
    std::string_view basename;
    // Includes the dot: a name that ends in a dot has the extension ".", and a name whose only dot
    // comes first has none.
    std::string_view extname;
    bool absolute;
    std::string_view normalized;
};

constexpr auto P = PathStyle::Posix;
constexpr auto W = PathStyle::Windows;

// clang-format off
constexpr OnePathCase one_path_cases[] = {
    // style  path              dirname     basename   extname  absolute  normalize
    { P, "",                     ".",        "",        "",      false, "." },
    { P, "/",                    "/",        "/",       "",      true,  "/" },
    { P, "//",                   "/",        "/",       "",      true,  "/" },
    { P, "a",                    ".",        "a",       "",      false, "a" },
    { P, "/a",                   "/",        "a",       "",      true,  "/a" },
    { P, "/a/b.txt",             "/a",       "b.txt",   ".txt",  true,  "/a/b.txt" },
    { P, "a/b/",                 "a",        "b",       "",      false, "a/b/" },
    { P, "a//b",                 "a",        "b",       "",      false, "a/b" },
    { P, "/a/./b/../c",          "/a/./b/..", "c",      "",      true,  "/a/c" },
    { P, "../../x",              "../..",    "x",       "",      false, "../../x" },
    { P, "/../x",                "/..",      "x",       "",      true,  "/x" },
    { P, "a/..",                 "a",        "..",      "",      false, "." },
    { P, "a/../",                "a",        "..",      "",      false, "./" },
    { P, "./",                   ".",        ".",       "",      false, "./" },
    { P, "archive.tar.gz",       ".",        "archive.tar.gz", ".gz", false, "archive.tar.gz" },
    { P, ".profile",             ".",        ".profile", "",     false, ".profile" },
    { P, "name.",                ".",        "name.",   ".",     false, "name." },
    { P, "C:\\x\\y",             ".",        "C:\\x\\y", "",     false, "C:\\x\\y" },
    { W, "C:\\x\\y.txt",         "C:\\x",    "y.txt",   ".txt",  true,  "C:\\x\\y.txt" },
    { W, "C:/x/y",               "C:\\x",    "y",       "",      true,  "C:\\x\\y" },
    { W, "C:\\",                 "C:\\",     "",        "",      true,  "C:\\" },
    { W, "C:",                   "C:",       "",        "",      false, "C:." },
    { W, "C:x",                  "C:",       "x",       "",      false, "C:x" },
    { W, "\\x\\..\\..\\y",       "\\x\\..\\..", "y",    "",      true,  "\\y" },
    { W, "\\\\server\\share\\a\\b", "\\\\server\\share\\a", "b", "", true, "\\\\server\\share\\a\\b" },
    { W, "//server/share/",      "\\\\server\\share\\", "", "",      true,  "\\\\server\\share\\" },
    { W, "a\\b/",                "a",        "b",       "",      false, "a\\b\\" },
    { W, "..\\a",                "..",       "a",       "",      false, "..\\a" },
};
// clang-format on

TEST(PathCommandsTest, OnePathFunctions)
{
    for (auto const& c : one_path_cases) {
        // Names style and path in a failure, since all rows share the same expectations.
        std::string const where
            = std::string(c.style == P ? "posix " : "windows ") + "\"" + std::string(c.path) + "\"";
        // Cuts off the last piece without resolving dots: "/a/./b/../c" gives "/a/./b/..". The
        // Windows style also turns slashes round, so "C:/x/y" gives "C:\x".
        EXPECT_EQ(path_dirname(c.style, c.path), c.dirname) << where;
        // Trailing separators are ignored, so "a/b/" gives "b". A bare root differs by style: "/"
        // gives "/", while "C:\" gives an empty name.
        EXPECT_EQ(path_basename(c.style, c.path), c.basename) << where;
        EXPECT_EQ(path_extname(c.style, c.path), c.extname) << where;
        // A drive alone is not absolute: "C:" and "C:x" are relative, "C:\" is absolute, and so is
        // "\x", which has no drive. Under Posix "C:\x\y" is one relative file name.
        EXPECT_EQ(path_is_absolute(c.style, c.path), c.absolute) << where;
        // Keeps a trailing separator and leading ".." of a relative path, but drops ".." above a
        // root: "a/../" gives "./", "../../x" stays, "/../x" gives "/x".
        EXPECT_EQ(path_normalize(c.style, c.path), c.normalized) << where;
    }
}

TEST(PathCommandsTest, BasenameRemovesASuffixThatIsNotAllOfIt)
{
    // The suffix is compared as plain characters, so "txt" without its dot leaves "b.". A suffix
    // equal to the whole name is not removed, or ".txt" would become empty.
    EXPECT_EQ(path_basename(P, "/a/b.txt", ".txt"), "b");
    EXPECT_EQ(path_basename(P, "/a/b.txt", "txt"), "b.");
    EXPECT_EQ(path_basename(P, "/a/.txt", ".txt"), ".txt");
    EXPECT_EQ(path_basename(P, "/a/b.txt", ".md"), "b.txt");
    EXPECT_EQ(path_basename(P, "/a/b.txt", ""), "b.txt");
}

TEST(PathCommandsTest, JoinAndResolve)
{
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(path_join(P, Pieces {}), ".");
    EXPECT_EQ(path_join(P, Pieces { "", "" }), ".");
    // Empty pieces are skipped and the joined path is normalized: "/a/b/../c" becomes "/a/c".
    EXPECT_EQ(path_join(P, Pieces { "/a", "b", "../c", "" }), "/a/c");
    // A later piece with a leading slash does not start over, unlike in resolve below.
    EXPECT_EQ(path_join(P, Pieces { "a", "/b" }), "a/b");
    EXPECT_EQ(path_join(W, Pieces { "C:\\a", "b/c" }), "C:\\a\\b\\c");

    EXPECT_EQ(path_resolve(P, Pieces {}, "/home/u"), "/home/u");
    // Resolve drops the trailing separator that normalize would keep.
    EXPECT_EQ(path_resolve(P, Pieces { "a", "b/" }, "/home/u"), "/home/u/a/b");
    // The last absolute piece wins: "/var" discards "/etc/x" and the current directory.
    EXPECT_EQ(path_resolve(P, Pieces { "/etc", "x", "/var", "log" }, "/home/u"), "/var/log");
    EXPECT_EQ(path_resolve(P, Pieces { "../../../.." }, "/home/u"), "/");
    EXPECT_EQ(path_resolve(P, Pieces { "", "a" }, "/"), "/a");

    EXPECT_EQ(path_resolve(W, Pieces { "a" }, "C:\\Users\\u"), "C:\\Users\\u\\a");
    EXPECT_EQ(path_resolve(W, Pieces { "D:\\data", "x" }, "C:\\Users\\u"), "D:\\data\\x");
    // Rooted but without a drive, so the drive is taken from the current directory.
    EXPECT_EQ(path_resolve(W, Pieces { "\\top" }, "C:\\Users\\u"), "C:\\top");
    // Drive letters match regardless of case, so the current directory of C: applies, but the
    // letter stays as the caller wrote it.
    EXPECT_EQ(path_resolve(W, Pieces { "c:x" }, "C:\\Users\\u"), "c:\\Users\\u\\x");
    // The current directory is on another drive, so "x" is resolved from the root of D:.
    EXPECT_EQ(path_resolve(W, Pieces { "D:x" }, "C:\\Users\\u"), "D:\\x");
    // The later drive wins: "D:\a" is dropped and "b" lands in the current directory of C:.
    EXPECT_EQ(path_resolve(W, Pieces { "D:\\a", "C:b" }, "C:\\Users\\u"), "C:\\Users\\u\\b");
    // Server and share together form the root, so ".." removes "a" and cannot climb further.
    EXPECT_EQ(path_resolve(W, Pieces { "\\\\srv\\share\\a", "..\\b" }, "C:\\"), "\\\\srv\\share\\b");
    EXPECT_EQ(path_resolve(W, Pieces { "C:\\" }, "D:\\"), "C:\\");
}

TEST(PathCommandsTest, ResolveDirectoryAnswersFromTheBackendsTable)
{
    CommandRegistry registry;
    register_path_commands(registry,
        PathEnvironment { .style = P,
            .current_dir = "/work",
            .base_directories = { { "appData", "/home/u/.local/share/com.orbelwick.app" } } });
    auto run = [&](std::string_view command, nlohmann::json args) {
        PageCall const call { .command = "plugin:path|" + std::string(command), .args = std::move(args) };
        std::vector<CommandGrant> const grants;
        return (*registry.find("path", command))(CommandInvocation { call, "path", command, grants });
    };
    EXPECT_EQ(run("resolve_directory", { { "directory", "appData" } }).value(),
        "/home/u/.local/share/com.orbelwick.app");
    // The extra path is joined to the base and normalized, which turns "x/../y.json" into
    // "y.json".
    EXPECT_EQ(run("resolve_directory", { { "directory", "appData" }, { "path", "x/../y.json" } }).value(),
        "/home/u/.local/share/com.orbelwick.app/y.json");
    auto unknown = run("resolve_directory", { { "directory", "desktop" } });
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().message, "unknown base directory desktop");

    EXPECT_EQ(run("join", { { "paths", { "a", "b" } } }).value(), "a/b");
    // Relative pieces resolve against current_dir of the environment given at registration, not
    // the directory of the test process.
    EXPECT_EQ(run("resolve", { { "paths", { "a" } } }).value(), "/work/a");
    EXPECT_EQ(run("basename", { { "path", "/a/b.txt" }, { "ext", ".txt" } }).value(), "b");
    EXPECT_EQ(run("is_absolute", { { "path", "/a" } }).value(), true);
    // One piece that is no string fails the whole call.
    EXPECT_FALSE(run("join", { { "paths", { "a", 1 } } }).has_value());
    EXPECT_FALSE(run("dirname", nlohmann::json::array()).has_value());
}

}
}
