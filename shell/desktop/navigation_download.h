// A top-level navigation that the engine turns into a download (a link to a file served as an
// attachment, or of a type it does not show) leaves the page where it was. Some engines report
// such a navigation first as failed, aborted before any answer came, and only then start the
// download of the same address. Such a failure is not yet a failure to reach the server: the
// backend waits a moment for the download before it treats it as one. Decided here, once; the
// backend reads its engine's events into these facts.
#pragma once

#include "shell/desktop/load_failure.h"

#include <chrono>

namespace orbelwick {

// How long a failed navigation that may be a download waits for that download to start, on
// the window's event loop (never blocking it). Engines start the download right after the
// failure; this leaves room for a busy machine without keeping a real failure's page long.
constexpr std::chrono::milliseconds download_start_wait { 400 };

// How the engine ended a failed top-level navigation.
enum class NavigationEnding {
    // Aborted with no HTTP answer at all: what a navigation that became a download looks like.
    AbortedWithoutAnswer,
    // Anything else (including an abort after an HTTP answer came).
    Other,
};

// Whether the navigation was cancelled by the program itself (a navigation rule, the close
// flow) before it went anywhere.
enum class CancelledByUs {
    Yes,
    No,
};

// Whether a download of the navigation's address started while the failure waited for it.
enum class DownloadOfTheAddress {
    // Not known yet: the wait is still on.
    NotYet,
    // It started: whatever becomes of the download then (refused by the user, cancelled,
    // interrupted), the page stays and nothing is tried again.
    Started,
    // The wait passed without one.
    NotWithinTheWait,
};

enum class FailedNavigationVerdict {
    // Treated as plan_for_load_failure() decides for `kind`.
    LoadFailure,
    // Nothing to do: the page that was there stays, no failure page, no retry.
    NotALoadFailure,
    // Too early to tell: wait up to download_start_wait for a download of the address.
    WaitForDownload,
};

// What a failed top-level navigation is. `kind` is the backend's reading of the engine's
// error. A navigation we cancelled is never a load failure; one aborted without an answer is
// a load failure only once a download of its address has failed to start within the wait;
// every other failure is a load failure at once (and plan_for_load_failure() may still leave
// it to the engine).
FailedNavigationVerdict judge_failed_navigation(
    LoadFailureKind kind, NavigationEnding ending, CancelledByUs cancelled, DownloadOfTheAddress download);

}
