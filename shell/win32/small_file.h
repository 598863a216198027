// The program's own small files in its data folder (the window state, the permission
// answers): read whole, and written so that a crash never leaves half a file.
#pragma once

#include <windows.h>

#include <string>

namespace orbelwick::win32 {

// The file's first `limit` bytes; nothing when it cannot be read.
std::string read_small_file(std::wstring const& path, DWORD limit = 64 * 1024);

// Writes a temporary file beside `path` and renames it over `path`; makes the folder when it
// is missing. Returns whether the file now holds `text`.
bool write_file_safely(std::wstring const& path, std::string const& text);

}
