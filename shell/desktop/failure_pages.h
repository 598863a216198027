// The program's own pages in place of a page that could not be loaded: "can't reach" and
// "connection not secure". Each is one self-contained HTML document in one shared style, dark
// like the loading screen: Arabic first, right to left, with a short English line under each
// text. They run no script and fetch nothing; their one link, "إعادة المحاولة" (Try again),
// opens the failed page again.
#pragma once

#include "shell/desktop/load_failure.h"

#include <string>
#include <string_view>

namespace orbelwick {

// The "can't reach" page for `failed_url`: a title naming the service (the hosted
// application) or the page (any other site), the reason in plain words, a line saying that
// the program tries again by itself when `retry` says so, and the Try-again link to
// `failed_url` (left out unless it is an http or https URL).
std::string unreachable_page_html(
    FailureReason reason, FailedPage page, AutomaticRetry retry, std::string_view failed_url);

// The page for a page whose process ended ("the page stopped unexpectedly"): a line saying that
// the program loads it again by itself when `retry` says so, or that it stopped too often to
// be, and the Try-again link to `page_url` (a web page or a page of the app origin; left out
// for anything else).
std::string page_stopped_html(AutomaticRetry retry, std::string_view page_url);

// The page for a load whose certificate did not verify: what happened, the failed URL as
// text, and the Try-again link, which verifies the certificate anew.
std::string certificate_page_html(std::string_view failed_url);

}
