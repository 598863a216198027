/*
 * Checks who may ask for devices, how given answers are reused, and the words of the permission
 * dialog. DeviceAnswers holds the answers for each origin, and decide weighs them against the
 * asking origin, the hosted origin and the devices wanted. The first test uses one object from
 * start to end, so each remember call sets up the expectations after it. The dialog half compares
 * full sentences in English and Arabic.
 */
#include "shell/desktop/device_permissions_policy.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

constexpr char const* hosted = "https://attendance.example";

TEST(DevicePermissions, OnlyTheHostedOriginMayAskAndAnswersAreKept)
{
    DeviceAnswers answers;
    std::vector<Device> const camera { Device::Camera };
    std::vector<Device> const both { Device::Camera, Device::Microphone };

    struct Case {
        std::optional<std::string> origin;
        std::vector<Device> devices;
        DeviceDecision expected;
    };
    // No answer is stored yet, so these results come from the origin and the device list alone.
    // Port and scheme count as part of the origin: port 8443 and plain http are both refused.
    Case const before[] = {
        { hosted, camera, DeviceDecision::Ask },
        { "https://evil.example", camera, DeviceDecision::Deny },
        { "https://attendance.example:8443", camera, DeviceDecision::Deny },
        { "http://attendance.example", camera, DeviceDecision::Deny },
        { std::nullopt, camera, DeviceDecision::Deny },
        // Nothing this program grants (screen sharing, clipboard, ...).
        { hosted, {}, DeviceDecision::Deny },
    };
    for (auto const& c : before)
        EXPECT_EQ(answers.decide(c.origin, hosted, c.devices), c.expected) << c.origin.value_or("(none)");

    // From here on the order matters: the camera is granted first, and the microphone stays
    // unknown until it is refused below.
    answers.remember(hosted, camera, true);
    EXPECT_EQ(answers.decide(hosted, hosted, camera), DeviceDecision::Allow);
    // Partly known: the microphone is still to be asked.
    EXPECT_EQ(answers.decide(hosted, hosted, both), DeviceDecision::Ask);
    answers.remember(hosted, { Device::Microphone }, false);
    // One refused device refuses the whole request.
    EXPECT_EQ(answers.decide(hosted, hosted, both), DeviceDecision::Deny);
    // Answers belong to their origin.
    EXPECT_EQ(answers.decide("https://evil.example", "https://evil.example", camera), DeviceDecision::Ask);
    // A build without a hosted origin lets nobody ask.
    EXPECT_EQ(answers.decide(hosted, "", camera), DeviceDecision::Deny);
}

TEST(DevicePermissions, TheDialogNamesTheSiteAndTheDevicesInTheUsersLanguage)
{
    // The site is isolated: it reads left to right inside an Arabic sentence too.
    std::string const site = "\u2068https://attendance.example\u2069";
    // No texts are passed, so the wording is the default, English.
    DevicePrompt const prompt
        = device_prompt(hosted, { Device::Camera, Device::Microphone, Device::Location });
    EXPECT_EQ(prompt.title, "Device access");
    EXPECT_EQ(prompt.question, "Allow " + site + " to use your camera, microphone and location?");
    EXPECT_EQ(prompt.detail,
        "The site " + site
            + " asks to use your camera, microphone and location. Your answer is kept until the program is "
              "closed.");
    EXPECT_EQ(device_list_text({ Device::Notifications }), "notifications");
    EXPECT_EQ(device_list_text({ Device::Camera, Device::Microphone }), "camera and microphone");

    UiTexts const& arabic = ui_texts(UiLanguage::Arabic);
    DevicePrompt const asked = device_prompt(hosted, { Device::Camera, Device::Microphone }, arabic);
    EXPECT_EQ(asked.title, "الوصول إلى الأجهزة");
    EXPECT_EQ(asked.question, "هل تسمح لـ " + site + " باستخدام الكاميرا والميكروفون؟");
    // Three devices show both joints: a comma between the first two, and the Arabic "and" written
    // onto the last word without a space.
    EXPECT_EQ(device_list_text({ Device::Camera, Device::Microphone, Device::Location }, arabic),
        "الكاميرا، الميكروفون والموقع الجغرافي");
}

}
}
