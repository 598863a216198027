// Pages' requests for devices (camera, microphone, location) and for showing
// notifications, decided the same way on every backend: only the hosted application's
// pages may ask, the user answers in a dialog of ours that names the site, and answers are
// kept per origin and device until the program ends.
#pragma once

#include "shell/desktop/ui_text.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbelwick {

enum class Device {
    Camera,
    Microphone,
    Location,
    Notifications,
};

// "camera", "microphone", "location", "notifications", in the language of `texts`.
std::string_view device_name(Device device, UiTexts const& texts = ui_texts(UiLanguage::English));

// "camera", "camera and microphone", "camera, microphone and location".
std::string device_list_text(
    std::vector<Device> const& devices, UiTexts const& texts = ui_texts(UiLanguage::English));

// The dialog's texts for a request of `origin` for `devices`.
struct DevicePrompt {
    // "Device access"
    std::string title;
    // "Allow <origin> to use your <devices>?", the origin isolated for bidirectional text
    std::string question;
    // "The site <origin> asks to use your <devices>. Your answer is kept until the program
    // is closed."
    std::string detail;
};

DevicePrompt device_prompt(std::string_view origin, std::vector<Device> const& devices,
    UiTexts const& texts = ui_texts(UiLanguage::English));

enum class DeviceDecision {
    Allow,
    Deny,
    // Nothing known yet: ask the user (and remember() the answer).
    Ask,
};

// The answers of one run.
class DeviceAnswers {
public:
    // A request from a page of `origin` (nullopt: a page without a web origin) for
    // `devices` (empty: anything this program never grants). Denied unless the origin is
    // `hosted_origin` and there are devices; denied when any of them was refused before;
    // allowed when all were allowed before; otherwise asked.
    DeviceDecision decide(std::optional<std::string> const& origin, std::string_view hosted_origin,
        std::vector<Device> const& devices) const;

    void remember(std::string const& origin, std::vector<Device> const& devices, bool allowed);

private:
    std::map<std::pair<std::string, Device>, bool> m_answers;
};

}
