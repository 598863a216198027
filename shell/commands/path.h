// Command group `path`: pure path arithmetic for pages, and the base directories the
// backend knows.
//
// The path functions follow the platform's rules, chosen by the backend (no platform test
// here): POSIX on Linux ("/" only), Windows on Windows ("\" and "/" both separate; roots
// "C:\", "\" and "\\server\share\"; drive-relative "C:x"; output written with "\").
// dirname and basename follow the POSIX dirname/basename utilities (POSIX.1-2017, XCU):
// trailing separators are ignored and runs of separators count as one.
#pragma once

#include "base/result.h"
#include "shell/bridge/call_pipeline.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

enum class PathStyle {
    Posix,
    Windows,
};

// "a/b" -> "a", "/a" -> "/", "a" -> ".", "" -> "."; Windows: "C:\a" -> "C:\", "C:a" -> "C:".
std::string path_dirname(PathStyle style, std::string_view path);
// The last component ("/a/b/" -> "b"), with `suffix` removed when it ends the component
// and is not all of it. A path that is only a root: POSIX "/" -> "/", Windows "".
std::string path_basename(
    PathStyle style, std::string_view path, std::optional<std::string_view> suffix = {});
// From the last "." of the last component ("a.tar.gz" -> ".gz"); "" when there is none or
// the component starts with its only "." (".profile"), and for "." and "..".
std::string path_extname(PathStyle style, std::string_view path);
// POSIX: starts with "/". Windows: a root that ends with a separator ("C:\", "\", UNC).
bool path_is_absolute(PathStyle style, std::string_view path);
// Removes "." components and resolves ".." against the component before it (never above
// a root); a trailing separator is kept; "" -> ".".
std::string path_normalize(PathStyle style, std::string_view path);
// The non-empty pieces joined with the separator, then normalized; nothing -> ".".
std::string path_join(PathStyle style, std::vector<std::string> const& pieces);
// From right to left, pieces are prepended until the path is absolute, `current_dir` last
// of all; the result is normalized and has no trailing separator unless it is a root.
// On Windows a drive-relative piece keeps its drive: pieces and `current_dir` on another
// drive are skipped, and the drive's root is used if no piece on it is absolute.
std::string path_resolve(
    PathStyle style, std::vector<std::string> const& pieces, std::string_view current_dir);

// What the path group needs from the platform: its rules, the process's current directory
// and the base directories it knows (name -> absolute path), e.g. "home", "appData",
// "appLocalData", "appCache", "temp", "resource". Filled by the backend.
struct PathEnvironment {
    PathStyle style { PathStyle::Posix };
    std::string current_dir;
    std::map<std::string, std::string, std::less<>> base_directories;
};

// Registers the eight commands of `path`:
//   basename {path, ext?}, dirname {path}, extname {path}, is_absolute {path},
//   normalize {path}, join {paths: [..]}, resolve {paths: [..]}
//   resolve_directory {directory: name, path?}: the base directory, with `path` resolved
//     against it when given; "unknown base directory <name>" for a name not in the table.
void register_path_commands(CommandRegistry& registry, PathEnvironment environment);

}
