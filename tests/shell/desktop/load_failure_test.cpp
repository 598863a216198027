#include "shell/desktop/load_failure.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

// Every kind, with what a hosted application's page gets for it while the network is there.
struct KindCase {
    LoadFailureKind kind;
    FailurePage page;
    FailureReason reason;
};

// clang-format off
constexpr KindCase kind_cases[] = {
    { LoadFailureKind::HostNotFound,           FailurePage::Unreachable, FailureReason::NoConnection },
    { LoadFailureKind::NoNetwork,              FailurePage::Unreachable, FailureReason::NoConnection },
    { LoadFailureKind::ConnectionRefused,      FailurePage::Unreachable, FailureReason::NotAnswering },
    { LoadFailureKind::ConnectionLost,         FailurePage::Unreachable, FailureReason::NotAnswering },
    { LoadFailureKind::TimedOut,               FailurePage::Unreachable, FailureReason::NotAnswering },
    { LoadFailureKind::OtherNetworkFailure,    FailurePage::Unreachable, FailureReason::NotAnswering },
    { LoadFailureKind::SecureConnectionFailed, FailurePage::Unreachable, FailureReason::SecureConnectionFailed },
    { LoadFailureKind::CertificateRejected,    FailurePage::Certificate, FailureReason::NotAnswering },
    { LoadFailureKind::ServerAnswered,         FailurePage::EngineOwn,   FailureReason::NotAnswering },
    { LoadFailureKind::NotANetworkFailure,     FailurePage::EngineOwn,   FailureReason::NotAnswering },
};
// clang-format on

TEST(LoadFailurePlan, EachKindOfTheHostedApplicationsPage)
{
    for (auto const& c : kind_cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        LoadFailurePlan const plan
            = plan_for_load_failure(c.kind, FailedPage::HostedApplication, NetworkState::Available);
        EXPECT_EQ(plan.page, c.page);
        if (plan.page == FailurePage::Unreachable) {
            EXPECT_EQ(plan.reason, c.reason);
            EXPECT_EQ(plan.retry, AutomaticRetry::Yes);
        } else {
            // Certificates are never retried by themselves; HTTP answers and stopped loads
            // are not failures of ours to retry.
            EXPECT_EQ(plan.retry, AutomaticRetry::No);
        }
    }
}

TEST(LoadFailurePlan, OtherSitesGetThePageWithoutAutomaticRetry)
{
    for (auto const& c : kind_cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        LoadFailurePlan const plan
            = plan_for_load_failure(c.kind, FailedPage::OtherWebSite, NetworkState::Available);
        EXPECT_EQ(plan.page, c.page);
        EXPECT_EQ(plan.retry, AutomaticRetry::No);
        if (plan.page == FailurePage::Unreachable) {
            EXPECT_EQ(plan.reason, c.reason);
        }
    }
}

TEST(LoadFailurePlan, PagesThatAreNotWebPagesAreLeftToTheEngine)
{
    for (auto const& c : kind_cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        for (NetworkState network : { NetworkState::Available, NetworkState::Unavailable }) {
            LoadFailurePlan const plan = plan_for_load_failure(c.kind, FailedPage::NotAWebPage, network);
            EXPECT_EQ(plan.page, FailurePage::EngineOwn);
            EXPECT_EQ(plan.retry, AutomaticRetry::No);
        }
    }
}

TEST(LoadFailurePlan, WithoutANetworkEveryFailureToConnectIsNoConnection)
{
    for (auto const& c : kind_cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        LoadFailurePlan const plan
            = plan_for_load_failure(c.kind, FailedPage::HostedApplication, NetworkState::Unavailable);
        // What the page is does not change; only the reason it gives.
        EXPECT_EQ(plan.page, c.page);
        if (plan.page == FailurePage::Unreachable) {
            EXPECT_EQ(plan.reason, FailureReason::NoConnection);
            EXPECT_EQ(plan.retry, AutomaticRetry::Yes);
        }
    }
}

TEST(LoadFailurePlan, ServiceErrorsOfTheHostedApplicationAreTriedAgain)
{
    struct Case {
        int status;
        AnswerBody body;
        LoadFailureKind kind;
        FailurePage hosted_page;
        AutomaticRetry hosted_retry;
    };
    // clang-format off
    constexpr Case cases[] = {
        { 502, AnswerBody::Empty,    LoadFailureKind::ServiceErrorWithoutPage, FailurePage::Unreachable, AutomaticRetry::Yes },
        { 503, AnswerBody::Empty,    LoadFailureKind::ServiceErrorWithoutPage, FailurePage::Unreachable, AutomaticRetry::Yes },
        { 504, AnswerBody::Empty,    LoadFailureKind::ServiceErrorWithoutPage, FailurePage::Unreachable, AutomaticRetry::Yes },
        { 503, AnswerBody::NotEmpty, LoadFailureKind::ServiceErrorWithPage,    FailurePage::EngineOwn,   AutomaticRetry::Yes },
        { 502, AnswerBody::NotEmpty, LoadFailureKind::ServiceErrorWithPage,    FailurePage::EngineOwn,   AutomaticRetry::Yes },
        // Every other status stays as sent, with or without a body.
        { 500, AnswerBody::Empty,    LoadFailureKind::ServerAnswered,          FailurePage::EngineOwn,   AutomaticRetry::No },
        { 501, AnswerBody::Empty,    LoadFailureKind::ServerAnswered,          FailurePage::EngineOwn,   AutomaticRetry::No },
        { 505, AnswerBody::Empty,    LoadFailureKind::ServerAnswered,          FailurePage::EngineOwn,   AutomaticRetry::No },
        { 404, AnswerBody::Empty,    LoadFailureKind::ServerAnswered,          FailurePage::EngineOwn,   AutomaticRetry::No },
        { 429, AnswerBody::NotEmpty, LoadFailureKind::ServerAnswered,          FailurePage::EngineOwn,   AutomaticRetry::No },
        { 200, AnswerBody::Empty,    LoadFailureKind::ServerAnswered,          FailurePage::EngineOwn,   AutomaticRetry::No },
        { 0,   AnswerBody::Empty,    LoadFailureKind::ServerAnswered,          FailurePage::EngineOwn,   AutomaticRetry::No },
    };
    // clang-format on
    for (auto const& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(is_service_error(c.status), c.kind != LoadFailureKind::ServerAnswered);
        LoadFailureKind const kind = load_failure_kind_of_answer(c.status, c.body);
        EXPECT_EQ(kind, c.kind);
        for (NetworkState network : { NetworkState::Available, NetworkState::Unavailable }) {
            // An answer came, so the network is there whatever the system says: the page
            // says the service is not answering.
            LoadFailurePlan const hosted
                = plan_for_load_failure(kind, FailedPage::HostedApplication, network);
            EXPECT_EQ(hosted.page, c.hosted_page);
            EXPECT_EQ(hosted.retry, c.hosted_retry);
            if (hosted.page == FailurePage::Unreachable)
                EXPECT_EQ(hosted.reason, FailureReason::NotAnswering);
            // Other sites' answers are theirs.
            for (FailedPage other : { FailedPage::OtherWebSite, FailedPage::NotAWebPage }) {
                LoadFailurePlan const plan = plan_for_load_failure(kind, other, network);
                EXPECT_EQ(plan.page, FailurePage::EngineOwn);
                EXPECT_EQ(plan.retry, AutomaticRetry::No);
            }
        }
    }
}

TEST(LoadFailurePlan, ATryFindsThePageBackOnlyWhenTheServerAnswersOtherThanAServiceError)
{
    for (auto const& c : kind_cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        bool const answered
            = c.kind == LoadFailureKind::ServerAnswered || c.kind == LoadFailureKind::CertificateRejected;
        EXPECT_EQ(try_found_page_back(c.kind), answered);
    }
    EXPECT_FALSE(try_found_page_back(LoadFailureKind::ServiceErrorWithoutPage));
    EXPECT_FALSE(try_found_page_back(LoadFailureKind::ServiceErrorWithPage));
}

}
}
