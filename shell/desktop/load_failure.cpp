#include "shell/desktop/load_failure.h"

#include <optional>

namespace orbelwick {

namespace {

// The reason for a failure to reach a server, or nothing when `kind` is not one.
std::optional<FailureReason> reason_of(LoadFailureKind kind)
{
    switch (kind) {
    case LoadFailureKind::HostNotFound:
    case LoadFailureKind::NoNetwork:
        return FailureReason::NoConnection;
    case LoadFailureKind::ConnectionRefused:
    case LoadFailureKind::ConnectionLost:
    case LoadFailureKind::TimedOut:
    case LoadFailureKind::OtherNetworkFailure:
        return FailureReason::NotAnswering;
    case LoadFailureKind::SecureConnectionFailed:
        return FailureReason::SecureConnectionFailed;
    case LoadFailureKind::CertificateRejected:
    case LoadFailureKind::ServerAnswered:
    case LoadFailureKind::NotANetworkFailure:
        return std::nullopt;
    }
    return std::nullopt;
}

}

LoadFailurePlan plan_for_load_failure(LoadFailureKind kind, FailedPage page, NetworkState network)
{
    AutomaticRetry retry = AutomaticRetry::No;
    switch (page) {
    case FailedPage::HostedApplication:
        retry = AutomaticRetry::Yes;
        break;
    case FailedPage::OtherWebSite:
        break;
    case FailedPage::NotAWebPage:
        return {};
    }

    if (kind == LoadFailureKind::CertificateRejected)
        return { .page = FailurePage::Certificate, .retry = AutomaticRetry::No };
    std::optional<FailureReason> reason = reason_of(kind);
    if (!reason)
        return {};
    if (network == NetworkState::Unavailable)
        reason = FailureReason::NoConnection;
    return { .page = FailurePage::Unreachable, .reason = *reason, .retry = retry };
}

}
