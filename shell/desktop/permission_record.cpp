/*
 * Reads and writes the kept permission answers as lines of text. Parsing takes one line at a time
 * off the front of the text and skips those that do not fit; writing produces the same three words
 * a line. Both directions go through device_words, so its order must stay that of Device, or kept
 * answers would change device.
 */
#include "shell/desktop/permission_record.h"

#include "shell/desktop/site_origin.h"

#include <algorithm>
#include <iterator>

namespace orbelwick {

namespace {

// The file's word for each device, in the order of the enumeration.
constexpr std::string_view device_words[] = { "camera", "microphone", "location", "notifications" };

}

std::vector<KeptDeviceAnswer> parse_permission_record(std::string_view text)
{
    std::vector<KeptDeviceAnswer> answers;
    while (!text.empty()) {
        std::size_t const end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // "<origin> <device> <allow|block>", the origin as it is written out (no path, no
        // default port, nothing around it); comments start with "#".
        std::size_t const first = line.find(' ');
        // Without the test, a missing first space would make first + 1 wrap to 0 and search the
        // line from its start.
        std::size_t const second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        // An empty line has no second space, so the first test ends the condition before front()
        // is called on it.
        if (second == std::string_view::npos || line.front() == '#')
            continue;
        std::string_view const origin = line.substr(0, first);
        std::string_view const word = line.substr(first + 1, second - first - 1);
        // The answer is all the rest of the line, so a trailing space or a fourth word makes it
        // match neither "allow" nor "block".
        std::string_view const answer = line.substr(second + 1);
        auto const device = std::find(std::begin(device_words), std::end(device_words), word);
        // An origin must come back from web_origin_of() unchanged; one that does not parse gives
        // no value, which also compares unequal.
        if (device == std::end(device_words) || (answer != "allow" && answer != "block")
            || web_origin_of(origin) != origin)
            continue;
        // Repeated lines for one origin and device are all kept, in file order.
        answers.push_back({ .origin = std::string(origin),
            .device = static_cast<Device>(device - std::begin(device_words)),
            .allowed = answer == "allow" });
    }
    return answers;
}

std::string serialize_permission_record(std::vector<KeptDeviceAnswer> const& answers)
{
    // The leading "#" makes the parser skip this line when the file is read back.
    std::string text = "# The answers to sites' permission questions, one a line.\n";
    for (KeptDeviceAnswer const& answer : answers) {
        text += answer.origin;
        text += ' ';
        text += device_words[static_cast<std::size_t>(answer.device)];
        text += answer.allowed ? " allow\n" : " block\n";
    }
    return text;
}

}
