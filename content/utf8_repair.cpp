#include "content/utf8_repair.h"

#include "base/utf8.h"

namespace orbelwick {

std::string utf8_repair(std::string_view bytes)
{
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        Utf8Sequence const sequence = decode_utf8(bytes);
        if (sequence.well_formed)
            text.append(bytes.substr(0, sequence.length));
        else
            text += replacement;
        bytes.remove_prefix(sequence.length);
    }
    return text;
}

}
