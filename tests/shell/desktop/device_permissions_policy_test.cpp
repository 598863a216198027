/*
 * Checks the rules that decide whether a web page may use a device, and the wording of the dialog
 * that asks. One DeviceAnswers store serves a whole test, so the steps build on each other: decide
 * answers from what remember has stored so far, and kept carries the lasting answers into a new
 * store, as at the next start. The prompt texts are compared in full in English and Arabic, so a
 * changed word or punctuation mark fails here.
 */
#include "shell/desktop/device_permissions_policy.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

constexpr char const* hosted = "https://attendance.example";

// Gives the asking origin and the document origin the same value, as when the page itself asks and
// not a frame inside it. A nullopt goes into both.
DeviceRequester page_of(std::optional<std::string> origin) { return { origin, origin }; }

TEST(DevicePermissions, OnlyTheHostedOriginMayAskAndAnswersAreKept)
{
    DeviceAnswers answers;
    std::vector<Device> const camera { Device::Camera };
    std::vector<Device> const both { Device::Camera, Device::Microphone };

    struct Case {
        DeviceRequester requester;
        std::vector<Device> devices;
        DeviceDecision expected;
    };
    Case const before[] = {
        { page_of(hosted), camera, DeviceDecision::Ask },
        { page_of("https://evil.example"), camera, DeviceDecision::Deny },
        { page_of("https://attendance.example:8443"), camera, DeviceDecision::Deny },
        { page_of("http://attendance.example"), camera, DeviceDecision::Deny },
        { page_of(std::nullopt), camera, DeviceDecision::Deny },
        // A frame of another site inside the hosted page asks as itself.
        { { "https://maps.example", hosted }, camera, DeviceDecision::Deny },
        // The hosted application framed by another site.
        { { hosted, "https://evil.example" }, camera, DeviceDecision::Deny },
        { { hosted, std::nullopt }, camera, DeviceDecision::Deny },
        // Nothing this program grants (screen sharing, clipboard, ...).
        { page_of(hosted), {}, DeviceDecision::Deny },
    };
    for (auto const& c : before) {
        EXPECT_EQ(answers.decide(c.requester, hosted, c.devices), c.expected)
            << c.requester.asking_origin.value_or("(none)") << " in "
            << c.requester.document_origin.value_or("(none)");
    }

    EXPECT_TRUE(answers.remember(hosted, camera, DeviceAnswer::Allow));
    EXPECT_EQ(answers.decide(page_of(hosted), hosted, camera), DeviceDecision::Allow);
    // Partly known: the microphone is still to be asked.
    EXPECT_EQ(answers.decide(page_of(hosted), hosted, both), DeviceDecision::Ask);
    // The camera is already allowed; a Block for the microphone turns the same two-device request
    // from Ask into Deny.
    answers.remember(hosted, { Device::Microphone }, DeviceAnswer::Block);
    // One refused device refuses the whole request.
    EXPECT_EQ(answers.decide(page_of(hosted), hosted, both), DeviceDecision::Deny);
    // Answers belong to their origin.
    EXPECT_EQ(
        answers.decide(page_of("https://evil.example"), "https://evil.example", camera), DeviceDecision::Ask);
    // A build without a hosted origin lets nobody ask.
    EXPECT_EQ(answers.decide(page_of(hosted), "", camera), DeviceDecision::Deny);
}

TEST(DevicePermissions, AllowAndBlockAreKeptAcrossStartsADismissalOnlyForTheRun)
{
    DeviceAnswers answers;
    // The return value tells whether there is something new to save. A dismissal gives false, yet
    // the next line shows that it counts as a refusal while this store lives.
    EXPECT_FALSE(answers.remember(hosted, { Device::Location }, DeviceAnswer::Dismissed));
    EXPECT_EQ(answers.decide(page_of(hosted), hosted, { Device::Location }), DeviceDecision::Deny);
    EXPECT_TRUE(answers.remember(hosted, { Device::Notifications }, DeviceAnswer::Allow));
    // One call can carry several devices, and the answer is stored for each: these two blocks and
    // the notifications answer make the three entries counted below.
    EXPECT_TRUE(answers.remember(hosted, { Device::Camera, Device::Microphone }, DeviceAnswer::Block));
    // The same answer again changes nothing to save; a dismissal never undoes an answer.
    EXPECT_FALSE(answers.remember(hosted, { Device::Notifications }, DeviceAnswer::Allow));
    EXPECT_FALSE(answers.remember(hosted, { Device::Notifications }, DeviceAnswer::Dismissed));
    // With true the list holds the origins that were allowed; with false it is empty, since the
    // one answer kept for notifications is Allow.
    EXPECT_EQ(answers.origins_answered(Device::Notifications, true), std::vector<std::string> { hosted });
    EXPECT_TRUE(answers.origins_answered(Device::Notifications, false).empty());

    // The next start: what was kept, and not the dismissed question.
    DeviceAnswers const next(answers.kept());
    EXPECT_EQ(next.kept(), answers.kept());
    EXPECT_EQ(next.kept().size(), 3u);
    EXPECT_EQ(next.decide(page_of(hosted), hosted, { Device::Notifications }), DeviceDecision::Allow);
    EXPECT_EQ(next.decide(page_of(hosted), hosted, { Device::Camera }), DeviceDecision::Deny);
    // Location was denied in the first store after its dismissal. Here it is open again, because
    // the dismissal was not among the kept entries.
    EXPECT_EQ(next.decide(page_of(hosted), hosted, { Device::Location }), DeviceDecision::Ask);

    // Reset: every question is asked again.
    EXPECT_TRUE(answers.forget_all());
    // The second call finds nothing left to remove and so reports no change.
    EXPECT_FALSE(answers.forget_all());
    EXPECT_TRUE(answers.kept().empty());
    EXPECT_EQ(answers.decide(page_of(hosted), hosted, { Device::Notifications }), DeviceDecision::Ask);
}

TEST(DevicePermissions, TheDialogNamesTheSiteAndWhatItAsksInTheUsersLanguage)
{
    // The site is isolated: it reads left to right inside an Arabic sentence too.
    std::string const site = "\u2068https://attendance.example\u2069";
    DevicePrompt const prompt
        = device_prompt(hosted, { Device::Camera, Device::Microphone, Device::Location });
    EXPECT_EQ(prompt.title, "Use your camera, microphone and location");
    EXPECT_EQ(prompt.question, "Allow " + site + " to use your camera, microphone and location?");
    EXPECT_EQ(prompt.detail,
        "The site " + site
            + " asks to use your camera, microphone and location. Your answer is kept for this site until "
              "you "
              "choose Reset permissions in the page's menu.");
    DevicePrompt const notifications = device_prompt(hosted, { Device::Notifications });
    EXPECT_EQ(notifications.title, "Show notifications");
    EXPECT_EQ(notifications.question, "Allow " + site + " to show notifications?");
    EXPECT_EQ(device_prompt(hosted, { Device::Location }).title, "Use your location");
    // Two names are joined by "and" alone; with three, as in the title above, a comma separates
    // the first two.
    EXPECT_EQ(device_list_text({ Device::Camera, Device::Microphone }), "camera and microphone");

    UiTexts const& arabic = ui_texts(UiLanguage::Arabic);
    DevicePrompt const asked = device_prompt(hosted, { Device::Camera, Device::Microphone }, arabic);
    EXPECT_EQ(asked.title, "استخدام الكاميرا والميكروفون");
    EXPECT_EQ(asked.question, "هل تسمح لـ " + site + " باستخدام الكاميرا والميكروفون؟");
    EXPECT_EQ(device_prompt(hosted, { Device::Notifications }, arabic).title, "عرض الإشعارات");
    EXPECT_EQ(device_list_text({ Device::Camera, Device::Microphone, Device::Location }, arabic),
        "الكاميرا، الميكروفون والموقع الجغرافي");
}

}
}
