// Content sniffing: the type of a body recognised from its leading bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orbelwick {

// The MIME type that the signature table recognises in `body`, or nullopt when no signature
// matches. HTML is recognised by the HTML pattern list of the WHATWG MIME Sniffing standard
// (section 7.1, "rules for identifying an unknown MIME type"); the other kinds by their
// published leading-byte signatures (images, audio and video, fonts, archives, documents,
// executables, XML, shell scripts). A body that starts with a Unicode byte-order mark gives
// "text/plain".
std::optional<std::string_view> sniff_mime_type(std::span<std::uint8_t const> body);

}
