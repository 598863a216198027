// HTTP authentication challenges (RFC 9110 section 11) and TLS failures of pages.
#pragma once

#include <webkit2/webkit2.h>

namespace orbelwick {

// Answers the "authenticate" request of `view`: a challenge for a user name and password
// from the hosted application's origin opens a modal sign-in dialog whose answer goes back
// to WebKit; proxy challenges, certificate and PIN requests and challenges from any other
// origin are cancelled. Returns TRUE (the request is always handled here).
gboolean answer_authentication(WebKitWebView* view, WebKitAuthenticationRequest* request);

// Shows a short page of its own in place of one whose TLS certificate failed to verify;
// the load is never retried without verification. Returns TRUE.
gboolean show_certificate_failure(WebKitWebView* view, char const* failing_uri);

}
