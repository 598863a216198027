/*
 * Words the question about device access and keeps the answers to it. decide() only looks answers
 * up and changes nothing; after Ask, it is remember() that makes a later request for the same
 * origin and devices come out as Allow or Deny.
 */
#include "shell/desktop/device_permissions_policy.h"

namespace orbelwick {

std::string_view device_name(Device device, UiTexts const& texts)
{
    switch (device) {
    case Device::Camera:
        return texts.camera;
    case Device::Microphone:
        return texts.microphone;
    case Device::Location:
        return texts.location;
    case Device::Notifications:
        return texts.notifications;
    }
    return texts.camera;
}

std::string device_list_text(std::vector<Device> const& devices, UiTexts const& texts)
{
    std::string text;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // The last device is joined with list_and, earlier ones with list_comma. With two devices
        // index 1 is already the last, so no comma appears.
        if (i > 0)
            text += i + 1 == devices.size() ? texts.list_and : texts.list_comma;
        text += device_name(devices[i], texts);
    }
    return text;
}

DevicePrompt device_prompt(std::string_view origin, std::vector<Device> const& devices, UiTexts const& texts)
{
    // The site's address reads left to right in a sentence of either direction.
    std::string const site = isolated(origin);
    std::string const what = device_list_text(devices, texts);
    return DevicePrompt {
        .title = std::string(texts.device_access),
        .question = fill_in(texts.device_question, { { "site", site }, { "devices", what } }),
        .detail = fill_in(texts.device_detail, { { "site", site }, { "devices", what } }),
    };
}

DeviceDecision DeviceAnswers::decide(std::optional<std::string> const& origin, std::string_view hosted_origin,
    std::vector<Device> const& devices) const
{
    // The check for an empty hosted_origin keeps an empty origin from matching it.
    if (devices.empty() || !origin || hosted_origin.empty() || *origin != hosted_origin)
        return DeviceDecision::Deny;
    bool all_known = true;
    // An unknown device does not end the loop, because a later one may have been refused: camera
    // unknown and microphone refused gives Deny, not Ask.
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
    // The answer is stored for each device separately, so allowing camera and microphone together
    // also allows a later request for the camera alone. A newer answer replaces the older one.
    for (Device device : devices)
        m_answers[{ origin, device }] = allowed;
}

}
