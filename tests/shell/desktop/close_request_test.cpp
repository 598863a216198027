/*
 * Walks a CloseRequest through the orders in which close requests, page agreement, leave prompts
 * and time-outs can arrive, with no window or page behind it. The calls that can end in closing
 * return a Step for the caller to act on, while the prompt calls only change the state those Steps
 * are worked out from. Each test builds its own objects, so the order of its calls is the whole
 * scenario.
 */
#include "shell/desktop/close_request.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

using Step = CloseRequest::Step;

TEST(CloseRequest, APageWithoutALeaveHandlerAgreesAtOnce)
{
    CloseRequest request;
    EXPECT_EQ(request.requested(), Step::AskPage);
    EXPECT_TRUE(request.waiting_for_page());
    EXPECT_EQ(request.page_agreed(), Step::CloseNow);
    EXPECT_FALSE(request.waiting_for_page());
    // Closed: nothing more happens.
    EXPECT_EQ(request.requested(), Step::Nothing);
    EXPECT_EQ(request.page_agreed(), Step::Nothing);
    EXPECT_EQ(request.answer_overdue(), Step::Nothing);
}

TEST(CloseRequest, StayKeepsTheWindowAndALaterRequestAsksAgain)
{
    CloseRequest request;
    EXPECT_EQ(request.requested(), Step::AskPage);
    request.prompt_shown();
    EXPECT_TRUE(request.prompt_on_screen());
    // The user's time with the prompt has no limit.
    EXPECT_FALSE(request.waiting_for_page());
    // A timer that fires late must not close the window under a user who is still choosing.
    EXPECT_EQ(request.answer_overdue(), Step::Nothing);
    // A second close request while the prompt is up adds nothing.
    EXPECT_EQ(request.requested(), Step::Nothing);
    request.prompt_answered(false);
    EXPECT_FALSE(request.prompt_on_screen());
    EXPECT_FALSE(request.waiting_for_page());
    EXPECT_EQ(request.requested(), Step::AskPage);
}

TEST(CloseRequest, LeaveClosesOnceThePageAgreesOrItsTimeRunsOut)
{
    CloseRequest agreed;
    agreed.requested();
    agreed.prompt_shown();
    agreed.prompt_answered(true);
    EXPECT_TRUE(agreed.waiting_for_page());
    EXPECT_EQ(agreed.page_agreed(), Step::CloseNow);

    CloseRequest silent;
    silent.requested();
    silent.prompt_shown();
    silent.prompt_answered(true);
    EXPECT_EQ(silent.answer_overdue(), Step::CloseNow);
}

TEST(CloseRequest, APageThatNeverAnswersDoesNotKeepTheWindowOpen)
{
    CloseRequest request;
    EXPECT_EQ(request.requested(), Step::AskPage);
    // The repeated request neither asks the page twice nor cancels the wait, so the time-out below
    // still closes.
    EXPECT_EQ(request.requested(), Step::Nothing);
    EXPECT_EQ(request.answer_overdue(), Step::CloseNow);
}

TEST(CloseRequest, APageClosingItselfUninvitedOrALinksLeavePromptIsNotAboutClosing)
{
    CloseRequest request;
    EXPECT_EQ(request.page_agreed(), Step::Nothing);
    // No close was requested, so this prompt is not recorded, and the answer to it must start no
    // wait that a time-out could turn into a close.
    request.prompt_shown();
    EXPECT_FALSE(request.prompt_on_screen());
    request.prompt_answered(true);
    EXPECT_FALSE(request.waiting_for_page());
    EXPECT_EQ(request.answer_overdue(), Step::Nothing);
    EXPECT_EQ(request.requested(), Step::AskPage);
}

}
}
