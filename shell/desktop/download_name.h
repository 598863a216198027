// File names for downloads: what a server or page suggests, made safe to create inside the
// user's Downloads folder, and the numbered variants used when a name is taken.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orbelwick {

// The longest name, in bytes, that safe_download_name() returns (below the 255-byte name
// limit of common file systems, with room for a " (n)" suffix).
constexpr std::size_t longest_download_name = 200;

// A plain file name for `suggested`, never a path: only the text after the last "/" or "\"
// is kept; control characters (U+0000 to U+001F, U+007F to U+009F) and invisible format
// characters (the bidirectional marks, embeddings, overrides and isolates U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069; zero-width characters U+200B to U+200D,
// U+2060 to U+2064, U+FEFF; U+2028, U+2029 and U+206A to U+206F) are dropped and invalid
// UTF-8 bytes become "_"; leading dots (no hidden files) and leading and trailing blanks are
// removed; "", "." and ".." (and whatever is empty after the steps above) become
// "download". Names longer than `longest_download_name` bytes are cut, keeping a short
// extension, at a UTF-8 character boundary.
std::string safe_download_name(std::string_view suggested);

// The `number`th alternative to `name`: "report.pdf", 1 -> "report (1).pdf"; a name
// without an extension (or whose only dot leads) gets the suffix at its end. Number 0 is
// the name itself.
std::string numbered_download_name(std::string_view name, unsigned number);

// Whether Windows takes the file name `name` (UTF-8) for a device: CON, PRN, AUX, NUL, COM0 to
// COM9, LPT0 to LPT9 and COM or LPT with a superscript one, two or three, in any letter case,
// with any extension and with blanks before the extension ("nul.txt", "com1 .log").
bool is_reserved_device_name(std::string_view name);

}
