/*
 * Turns a failure kind, the failed page's owner and the network state into a plan: which page to
 * show, for what reason, and whether to retry. An HTTP answer first becomes a kind through
 * load_failure_kind_of_answer(), while try_found_page_back() reads the same kinds for the outcome
 * of a background try. No state is kept between calls.
 */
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
    // These kinds have no unreachable reason; the plan handles the certificate and service error
    // kinds before it asks here.
    case LoadFailureKind::CertificateRejected:
    case LoadFailureKind::ServiceErrorWithoutPage:
    case LoadFailureKind::ServiceErrorWithPage:
    case LoadFailureKind::ServerAnswered:
    case LoadFailureKind::NotANetworkFailure:
        return std::nullopt;
    }
    return std::nullopt;
}

}

bool is_service_error(int http_status)
{
    return http_status == 502 || http_status == 503 || http_status == 504;
}

LoadFailureKind load_failure_kind_of_answer(int http_status, AnswerBody body)
{
    // A 500 or 404 ends here whatever its body; only 502, 503 and 504 go on to the body check.
    if (!is_service_error(http_status))
        return LoadFailureKind::ServerAnswered;
    switch (body) {
    case AnswerBody::Empty:
        return LoadFailureKind::ServiceErrorWithoutPage;
    case AnswerBody::NotEmpty:
        return LoadFailureKind::ServiceErrorWithPage;
    }
    return LoadFailureKind::ServerAnswered;
}

bool try_found_page_back(LoadFailureKind kind)
{
    switch (kind) {
    case LoadFailureKind::ServerAnswered:
    case LoadFailureKind::CertificateRejected:
        return true;
    case LoadFailureKind::HostNotFound:
    case LoadFailureKind::NoNetwork:
    case LoadFailureKind::ConnectionRefused:
    case LoadFailureKind::ConnectionLost:
    case LoadFailureKind::TimedOut:
    case LoadFailureKind::SecureConnectionFailed:
    case LoadFailureKind::OtherNetworkFailure:
    case LoadFailureKind::ServiceErrorWithoutPage:
    case LoadFailureKind::ServiceErrorWithPage:
    // A stopped or replaced try proves nothing about the server, so it counts as not back.
    case LoadFailureKind::NotANetworkFailure:
        return false;
    }
    return false;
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
    // Returns before the kind is looked at, so even a rejected certificate gives the default plan
    // here.
    case FailedPage::NotAWebPage:
        return {};
    }

    // Must precede reason_of(), which has nothing for this kind and would leave the engine's page.
    // Retry is off even for the hosted application.
    if (kind == LoadFailureKind::CertificateRejected)
        return { .page = FailurePage::Certificate, .retry = AutomaticRetry::No };
    // A service error is an answer: the network is there, and only the hosted application's
    // are ours to recover.
    if (kind == LoadFailureKind::ServiceErrorWithoutPage || kind == LoadFailureKind::ServiceErrorWithPage) {
        if (retry == AutomaticRetry::No)
            return {};
        if (kind == LoadFailureKind::ServiceErrorWithPage)
            return { .page = FailurePage::EngineOwn, .retry = AutomaticRetry::Yes };
        return { .page = FailurePage::Unreachable, .reason = FailureReason::NotAnswering, .retry = retry };
    }
    std::optional<FailureReason> reason = reason_of(kind);
    if (!reason)
        return {};
    // Applied only once a reason exists, so being offline cannot turn a stopped load into an
    // unreachable page. TimedOut while Unavailable gives NoConnection instead of NotAnswering.
    if (network == NetworkState::Unavailable)
        reason = FailureReason::NoConnection;
    return { .page = FailurePage::Unreachable, .reason = *reason, .retry = retry };
}

}
