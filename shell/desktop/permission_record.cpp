#include "shell/desktop/permission_record.h"

#include "shell/desktop/site_origin.h"

#include <array>
#include <optional>
#include <utility>

namespace orbelwick {

namespace {

constexpr std::array<std::pair<Device, std::string_view>, 4> device_words { {
    { Device::Camera, "camera" },
    { Device::Microphone, "microphone" },
    { Device::Location, "location" },
    { Device::Notifications, "notifications" },
} };

std::string_view word_of(Device device)
{
    for (auto const& [known, word] : device_words) {
        if (known == device)
            return word;
    }
    return "camera";
}

std::optional<Device> device_of(std::string_view word)
{
    for (auto const& [device, known] : device_words) {
        if (known == word)
            return device;
    }
    return std::nullopt;
}

std::optional<KeptDeviceAnswer> parse_line(std::string_view line)
{
    std::size_t const first = line.find(' ');
    std::size_t const second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    std::string_view const origin = line.substr(0, first);
    std::optional<Device> const device = device_of(line.substr(first + 1, second - first - 1));
    std::string_view const answer = line.substr(second + 1);
    // Only an origin as it is written out (no path, no default port, nothing around it).
    if (!device || web_origin_of(origin) != origin || (answer != "allow" && answer != "block"))
        return std::nullopt;
    return KeptDeviceAnswer {
        .origin = std::string(origin), .device = *device, .allowed = answer == "allow"
    };
}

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
        if (line.empty() || line.front() == '#')
            continue;
        if (auto answer = parse_line(line))
            answers.push_back(std::move(*answer));
    }
    return answers;
}

std::string serialize_permission_record(std::vector<KeptDeviceAnswer> const& answers)
{
    std::string text = "# The answers to sites' permission questions, one a line.\n";
    for (KeptDeviceAnswer const& answer : answers) {
        text += answer.origin;
        text += ' ';
        text += word_of(answer.device);
        text += answer.allowed ? " allow\n" : " block\n";
    }
    return text;
}

}
