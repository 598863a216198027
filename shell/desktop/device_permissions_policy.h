// Pages' requests for devices (camera, microphone, location) and for showing
// notifications, decided the same way on every backend: only the hosted application's
// documents may ask, and only for themselves (a frame of another site inside them asks as
// that site, and is refused); the user answers in a dialog of ours that names the site and
// what it asks, and the answer is kept per origin and device across starts, as a browser
// keeps it, until the user resets them (see shell/desktop/permission_record.h for the file).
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
    // What is asked: "Show notifications", "Use your location", "Use your camera and
    // microphone".
    std::string title;
    // "Allow <origin> to use your <devices>?" ("... to show notifications?"), the origin
    // isolated for bidirectional text
    std::string question;
    // Who asks for what, and that the answer is kept until the user resets it.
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

// How the user answered a question.
enum class DeviceAnswer {
    Allow,
    Block,
    // Closed without a choice: refused for this run, asked again at the next start.
    Dismissed,
};

// What a backend knows of the document that asked.
struct DeviceRequester {
    // The origin of the content that asked: the frame's where the engine names it, the
    // top-level document's otherwise (nullopt: no web origin).
    std::optional<std::string> asking_origin;
    // The origin of the top-level document the request came from.
    std::optional<std::string> document_origin;
};

// One answer kept across starts.
struct KeptDeviceAnswer {
    std::string origin;
    Device device { Device::Notifications };
    bool allowed { false };

    bool operator==(KeptDeviceAnswer const&) const = default;
};

class DeviceAnswers {
public:
    DeviceAnswers() = default;
    // The answers kept at the last run.
    explicit DeviceAnswers(std::vector<KeptDeviceAnswer> const& kept);

    // A request for `devices` (empty: anything this program never grants). Denied unless
    // the content that asked and its document are both of `hosted_origin`, and there are
    // devices; denied when any of them was refused before; allowed when all were allowed
    // before; otherwise asked (of the asking origin).
    DeviceDecision decide(DeviceRequester const& requester, std::string_view hosted_origin,
        std::vector<Device> const& devices) const;

    // Returns whether the answers to keep across starts changed (a backend then saves
    // kept()).
    bool remember(std::string const& origin, std::vector<Device> const& devices, DeviceAnswer answer);

    // Every Allow and Block, in a stable order; the answers of a dismissed question are not
    // among them.
    std::vector<KeptDeviceAnswer> kept() const;

    // The origins with a kept answer for `device` that is `allowed` (for an engine that
    // takes notification answers at start-up).
    std::vector<std::string> origins_answered(Device device, bool allowed) const;

    // Whether there is any answer, kept or of this run.
    bool any() const { return !m_answers.empty(); }

    // Forgets every answer (the user's Reset permissions); returns whether there were any.
    bool forget_all();

private:
    struct Answer {
        bool allowed { false };
        bool kept { false };
    };
    std::map<std::pair<std::string, Device>, Answer> m_answers;
};

}
