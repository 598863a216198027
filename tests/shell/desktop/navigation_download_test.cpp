#include "shell/desktop/navigation_download.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

using enum FailedNavigationVerdict;
constexpr auto aborted = NavigationEnding::AbortedWithoutAnswer;
constexpr auto other = NavigationEnding::Other;
constexpr auto not_yet = DownloadOfTheAddress::NotYet;
constexpr auto started = DownloadOfTheAddress::Started;
constexpr auto none = DownloadOfTheAddress::NotWithinTheWait;

struct Case {
    LoadFailureKind kind;
    NavigationEnding ending;
    CancelledByUs cancelled;
    DownloadOfTheAddress download;
    FailedNavigationVerdict verdict;
};

// clang-format off
constexpr Case cases[] = {
    // A link to a file: aborted without an answer, then the download of the same address.
    { LoadFailureKind::ConnectionLost,      aborted, CancelledByUs::No,  not_yet, WaitForDownload },
    { LoadFailureKind::ConnectionLost,      aborted, CancelledByUs::No,  started, NotALoadFailure },
    // The connection really was lost: no download came within the wait.
    { LoadFailureKind::ConnectionLost,      aborted, CancelledByUs::No,  none,    LoadFailure },
    // Every other failure counts at once, whatever download there may be.
    { LoadFailureKind::ConnectionLost,      other,   CancelledByUs::No,  not_yet, LoadFailure },
    { LoadFailureKind::ConnectionRefused,   other,   CancelledByUs::No,  not_yet, LoadFailure },
    { LoadFailureKind::HostNotFound,        other,   CancelledByUs::No,  started, LoadFailure },
    { LoadFailureKind::CertificateRejected, other,   CancelledByUs::No,  not_yet, LoadFailure },
    // Stopped loads and HTTP answers were never failures to reach the server.
    { LoadFailureKind::NotANetworkFailure,  other,   CancelledByUs::No,  not_yet, NotALoadFailure },
    { LoadFailureKind::NotANetworkFailure,  aborted, CancelledByUs::No,  none,    NotALoadFailure },
    { LoadFailureKind::ServerAnswered,      other,   CancelledByUs::No,  not_yet, NotALoadFailure },
    // Cancelled by the program: never a load failure, whatever the engine reported.
    { LoadFailureKind::ConnectionLost,      aborted, CancelledByUs::Yes, not_yet, NotALoadFailure },
    { LoadFailureKind::ConnectionLost,      aborted, CancelledByUs::Yes, none,    NotALoadFailure },
    { LoadFailureKind::ConnectionRefused,   other,   CancelledByUs::Yes, not_yet, NotALoadFailure },
};
// clang-format on

TEST(NavigationDownload, AFailureAbortedWithoutAnswerWaitsForItsDownload)
{
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message()
            << static_cast<int>(c.kind) << " " << static_cast<int>(c.ending) << " "
            << static_cast<int>(c.cancelled) << " " << static_cast<int>(c.download));
        EXPECT_EQ(judge_failed_navigation(c.kind, c.ending, c.cancelled, c.download), c.verdict);
    }
}

}
}
