#include "shell/desktop/device_permissions_policy.h"

namespace orbelwick {

std::string_view device_name(Device device)
{
    switch (device) {
    case Device::Camera:
        return "camera";
    case Device::Microphone:
        return "microphone";
    case Device::Location:
        return "location";
    case Device::Notifications:
        return "notifications";
    }
    return "device";
}

std::string device_list_text(std::vector<Device> const& devices)
{
    std::string text;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (i > 0)
            text += i + 1 == devices.size() ? " and " : ", ";
        text += device_name(devices[i]);
    }
    return text;
}

DevicePrompt device_prompt(std::string_view origin, std::vector<Device> const& devices)
{
    std::string const site(origin);
    std::string const what = device_list_text(devices);
    return DevicePrompt {
        .title = "Device access",
        .question = "Allow " + site + " to use your " + what + "?",
        .detail = "The site " + site + " asks to use your " + what
            + ". Your answer is kept until the program is closed.",
    };
}

DeviceDecision DeviceAnswers::decide(std::optional<std::string> const& origin, std::string_view hosted_origin,
    std::vector<Device> const& devices) const
{
    if (devices.empty() || !origin || hosted_origin.empty() || *origin != hosted_origin)
        return DeviceDecision::Deny;
    bool all_known = true;
    for (Device device : devices) {
        auto const found = m_answers.find({ *origin, device });
        if (found == m_answers.end())
            all_known = false;
        else if (!found->second)
            return DeviceDecision::Deny;
    }
    return all_known ? DeviceDecision::Allow : DeviceDecision::Ask;
}

void DeviceAnswers::remember(std::string const& origin, std::vector<Device> const& devices, bool allowed)
{
    for (Device device : devices)
        m_answers[{ origin, device }] = allowed;
}

}
