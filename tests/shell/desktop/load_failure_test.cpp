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

}
}
