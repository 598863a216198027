// The program's own pages in place of a page that could not be loaded: "can't reach" and
// "connection not secure". Each is one self-contained HTML document in one shared style, dark
// like the loading screen, that follows the system's wish for more contrast, forced colours
// and reduced motion. Every text is there in both languages, the user's first, each in an
// element of its own with its language and direction; the document's title is the page's
// heading in the user's language. The pages fetch nothing and carry no script: their buttons
// work through the script that the shell adds to them (failure_page_buttons_script()), in a
// world of its own that the page's own scripts cannot reach.
#pragma once

#include "shell/desktop/load_failure.h"
#include "shell/desktop/ui_text.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

// How a page's automatic retries stand, as its status line and its stop/start button say.
struct RetryStatus {
    enum class State {
        // The next try comes after `wait`.
        Waiting,
        // A try is under way.
        Trying,
        // The user stopped the automatic retries.
        Stopped,
    };
    State state { State::Waiting };
    std::chrono::seconds wait { 0 };
};

// The "can't reach" page for `failed_url`: a title naming the service (the hosted
// application) or the page (any other site), the reason in plain words and the Try-again
// button (left out unless `failed_url` is an http or https URL). When `retry` says so, a
// status line (a live region) says when the next automatic try comes (`status`), and a second
// button stops and starts the automatic retries.
std::string unreachable_page_html(FailureReason reason, FailedPage page, AutomaticRetry retry,
    std::string_view failed_url, UiLanguage language, RetryStatus status = {});

// The page for a page whose process ended ("the page stopped unexpectedly"): a line saying that
// the program loads it again by itself when `retry` says so, or that it stopped too often to
// be, and the Try-again button that opens `page_url` (a web page or a page of the app origin; left out
// for anything else).
std::string page_stopped_html(AutomaticRetry retry, std::string_view page_url, UiLanguage language);

// The page for a load whose certificate did not verify: what happened, the failed URL as
// text, and the Try-again button, which verifies the certificate anew.
std::string certificate_page_html(std::string_view failed_url, UiLanguage language);

// What a button of these pages asks of the shell.
enum class FailurePageRequest {
    // Open the failed page again now.
    TryAgain,
    // Stop the automatic retries, or start them again.
    ToggleAutomaticRetries,
};

// The request that a message of failure_page_buttons_script() names; nothing for any other.
std::optional<FailurePageRequest> failure_page_request_of(std::string_view message);

// A script for the shell to run in a page of these, in a script world of its own: it sends
// each click of the user's on a button (never one a script makes up) as a message through
// `post_function`, a JavaScript expression for a function of one string that reaches the
// shell in that world alone.
std::string failure_page_buttons_script(std::string_view post_function);

// A script that shows `status` on the page on show: the status line's text and the stop/start
// button's label, in both languages. Focus stays where it is.
std::string retry_status_script(RetryStatus status, UiLanguage language);

}
