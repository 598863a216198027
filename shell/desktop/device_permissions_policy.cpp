/*
 * Words a device request for the user and decides it from earlier answers. When decide() returns
 * Ask, the backend shows device_prompt() and hands the choice to remember(), which writes the map,
 * keyed by origin and device, that the next decide() reads. Dismissals sit in the same map with
 * `kept` false: they refuse in decide() but stay out of kept() and origins_answered().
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
        // With three devices, i = 1 takes list_comma and i = 2, the last, takes list_and; with
        // two, i = 1 is already the last.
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
    // Notifications are shown, not used: their question says so.
    bool const notifications = devices == std::vector<Device> { Device::Notifications };
    std::initializer_list<TextValue> const values { { "site", site }, { "devices", what } };
    // Notifications together with another device get the device wording.
    return DevicePrompt {
        .title = fill_in(notifications ? texts.show_notifications_title : texts.use_devices_title, values),
        .question = fill_in(notifications ? texts.notifications_question : texts.device_question, values),
        .detail = fill_in(notifications ? texts.notifications_detail : texts.device_detail, values),
    };
}

DeviceAnswers::DeviceAnswers(std::vector<KeptDeviceAnswer> const& kept)
{
    for (KeptDeviceAnswer const& answer : kept)
        m_answers[{ answer.origin, answer.device }] = Answer { .allowed = answer.allowed, .kept = true };
}

DeviceDecision DeviceAnswers::decide(DeviceRequester const& requester, std::string_view hosted_origin,
    std::vector<Device> const& devices) const
{
    // A frame of another site asks as that site, and only the hosted application may ask.
    auto const& origin = requester.asking_origin;
    // `origin` is tested before it is dereferenced. The last test compares optionals, so a
    // document without an origin is unequal and denied.
    if (devices.empty() || !origin || hosted_origin.empty() || *origin != hosted_origin
        || requester.document_origin != origin)
        return DeviceDecision::Deny;
    bool all_known = true;
    // An unknown device does not end the loop, since a later refusal outweighs it: camera unknown
    // and microphone blocked gives Deny, not Ask.
    for (Device device : devices) {
        auto const found = m_answers.find({ *origin, device });
        if (found == m_answers.end())
            all_known = false;
        else if (!found->second.allowed)
            return DeviceDecision::Deny;
    }
    return all_known ? DeviceDecision::Allow : DeviceDecision::Ask;
}

bool DeviceAnswers::remember(
    std::string const& origin, std::vector<Device> const& devices, DeviceAnswer answer)
{
    bool const keep = answer != DeviceAnswer::Dismissed;
    Answer const given { .allowed = answer == DeviceAnswer::Allow, .kept = keep };
    bool changed = false;
    for (Device device : devices) {
        Answer& slot = m_answers[{ origin, device }];
        if (!keep) {
            // A dismissal never replaces an answer the user gave.
            if (!slot.kept)
                slot = given;
            continue;
        }
        // Compared before the slot is overwritten. Block after a dismissal counts as a change
        // although `allowed` stays false, because the slot was not kept.
        changed = changed || !slot.kept || slot.allowed != given.allowed;
        slot = given;
    }
    return changed;
}

std::vector<KeptDeviceAnswer> DeviceAnswers::kept() const
{
    std::vector<KeptDeviceAnswer> kept;
    for (auto const& [key, answer] : m_answers) {
        if (answer.kept)
            kept.push_back({ .origin = key.first, .device = key.second, .allowed = answer.allowed });
    }
    return kept;
}

std::vector<std::string> DeviceAnswers::origins_answered(Device device, bool allowed) const
{
    std::vector<std::string> origins;
    for (auto const& [key, answer] : m_answers) {
        // A dismissed answer also has `allowed` false; without the test of `kept` it would be
        // listed as blocked.
        if (key.second == device && answer.kept && answer.allowed == allowed)
            origins.push_back(key.first);
    }
    return origins;
}

bool DeviceAnswers::forget_all()
{
    // Counts dismissals too, so this can be true while kept() is empty.
    bool const had_any = !m_answers.empty();
    m_answers.clear();
    return had_any;
}

}
