// What the host reads of a web message meant for the bridge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbelwick::win32 {

// The message `text` (the runtime's own string) as UTF-8, or nullopt when it is longer than
// the document at `source_url` may post, in which case nothing of it has been copied: its
// length is counted in place, up to one unit past that document's bound (UTF-8 takes at
// least as many bytes as UTF-16 takes units).
std::optional<std::string> bridge_message_text(wchar_t const* text, std::string_view source_url);

}
