// What the shell does when a window's page load fails: which failures get a page of the
// program's own in place of the engine's, what reason that page gives, and whether the load
// is tried again by itself. Backends translate their engine's error into a LoadFailureKind
// and the failed page's origin into a FailedPage; the decision is made here, once.
#pragma once

namespace orbelwick {

// Why a page load failed, in terms every engine can report.
enum class LoadFailureKind {
    // The host name could not be resolved.
    HostNotFound,
    // The computer has no route to the network.
    NoNetwork,
    // Nothing listens at the server's address, or it cannot be reached.
    ConnectionRefused,
    // The connection was reset, aborted or closed before an answer.
    ConnectionLost,
    // The server did not answer in time.
    TimedOut,
    // The secure connection could not be set up, for a reason other than the certificate.
    SecureConnectionFailed,
    // The server's certificate did not verify.
    CertificateRejected,
    // Any other failure to reach the server or to read its answer.
    OtherNetworkFailure,
    // The server, or a gateway in front of it, answered that the service is down for now
    // (502, 503 or 504) and sent no page with it: nothing to show.
    ServiceErrorWithoutPage,
    // The same answer with a page of the site's own.
    ServiceErrorWithPage,
    // The server answered with any other HTTP status: that answer is the site's own.
    ServerAnswered,
    // No network failure at all: the load was stopped, replaced by another navigation, turned
    // into a download or refused by a policy.
    NotANetworkFailure,
};

// Whose page failed to load.
enum class FailedPage {
    // A page of the hosted application's origin.
    HostedApplication,
    // An http or https page of any other origin (a link target).
    OtherWebSite,
    // Anything else: the app origin, about:, data: and the like.
    NotAWebPage,
};

// What the operating system says about the network when the load failed.
enum class NetworkState {
    Available,
    Unavailable,
};

// The reason the "can't reach" page gives, in plain words.
enum class FailureReason {
    NoConnection,
    NotAnswering,
    SecureConnectionFailed,
};

// Which page takes the failed page's place.
enum class FailurePage {
    // None of ours: the engine's own handling stands (nothing at all for a stopped load).
    EngineOwn,
    // The program's "can't reach" page.
    Unreachable,
    // The program's certificate page. A certificate is never accepted in spite of a failure.
    Certificate,
};

// Whether an HTTP answer came with a body.
enum class AnswerBody {
    Empty,
    NotEmpty,
};

// Whether an HTTP status says that the service behind the server is down for now: 502 Bad
// Gateway, 503 Service Unavailable and 504 Gateway Timeout. Such answers are tried again.
bool is_service_error(int http_status);

// How an HTTP answer of `http_status` to a top-level page reads in the kinds above.
LoadFailureKind load_failure_kind_of_answer(int http_status, AnswerBody body);

enum class AutomaticRetry {
    Yes,
    No,
};

struct LoadFailurePlan {
    // With EngineOwn and a retry, the site's own page stays on show until a try succeeds.
    FailurePage page { FailurePage::EngineOwn };
    // The reason the "can't reach" page gives; meaningful only for that page.
    FailureReason reason { FailureReason::NotAnswering };
    // Whether the load is tried again by itself (on a schedule, and when the network comes
    // back); only the hosted application's pages are.
    AutomaticRetry retry { AutomaticRetry::No };
};

// Whether a try in the background (a request off the web view) that ended in `kind` says
// that the page can be loaded again: the server answered, with anything but a service
// error. A certificate that did not verify counts as an answer too: the web view's own load
// then shows the certificate page.
bool try_found_page_back(LoadFailureKind kind);

// The plan for a failed main-frame load of `page` that failed for `kind`: failures to reach
// a web page get the "can't reach" page (with automatic retries for the hosted application),
// certificate failures get the certificate page. The hosted application's service errors
// are tried again too: without a page of their own they get the "can't reach" page ("not
// answering"), with one that page stays on show until a try succeeds. Everything else, HTTP
// answers of any other status and other sites' answers included, is left as it is. When the
// system says there is no network, the reason for a failure to reach the server is "no
// connection" whatever the engine reported.
LoadFailurePlan plan_for_load_failure(LoadFailureKind kind, FailedPage page, NetworkState network);

}
