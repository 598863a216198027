// The asset key of a path: how a file below the web content's root is named in the asset table.
#pragma once

#include <string>
#include <string_view>

namespace orbelwick {

// The key of `path`:
//  1. Unless the path begins with "/" or "\" or with a Windows drive prefix ("C:") or share
//     prefix ("\\server\share"), one "\" is put in front of it.
//  2. It is split at every "/" and "\"; empty and "." segments are dropped, ".." is kept.
//  3. The parts are written in order: the prefix as its text, the leading separator as "/",
//     ".." as "../" and any other segment as itself followed by "/"; then the last character
//     is removed unless the whole key is "/".
// So "index.html", "\index.html", "//./index.html" all give "/index.html". Bytes that are not
// separators are copied unchanged, so keys keep their UTF-8 and their case.
std::string asset_key_of(std::string_view path);

}
