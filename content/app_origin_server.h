// The app-origin asset server: answers every request a page makes to the app origin from the
// asset table.
#pragma once

#include "content/assets.h"
#include "content/diagnostic_log.h"
#include "content/http_header.h"
#include "content/serving_policy.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace orbelwick {

struct AppOriginResponse {
    std::uint16_t status;
    // The standard reason phrase of the status.
    std::string_view reason;
    std::vector<HttpHeader> headers;
    std::vector<std::uint8_t> body;
};

// The answer to the request for `request_url` from a web view whose window has origin
// `origin` (the origin the server is registered with; sent back in
// Access-Control-Allow-Origin). Only the URL matters: method, headers and body of the request
// are not consulted.
//
// The request path (content/request_path.h) is probed as its key, then with ".html", then with
// "/index.html", then "index.html" alone; the first entry found is served with status 200.
// HTML (a found key ending in ".html") is repaired to valid UTF-8 and, when `policy` sets a
// content security policy, run through the policy steps (content/policy.h). Headers, in order:
// the extra response headers, Access-Control-Allow-Origin, Content-Type
// (content/content_type.h), Content-Security-Policy when a policy was made.
// When no probe finds anything: status 500, Content-Type "text/plain",
// Access-Control-Allow-Origin, body "asset not found: <request path>".
//
// Pure apart from the random nonces and `diagnostics`: no state is kept, so any number of
// threads may call it at once with the same `assets` and `policy`.
AppOriginResponse serve_app_origin_request(Assets const& assets, ServingPolicy const& policy,
    std::string_view request_url, std::string_view origin, DiagnosticSink const& diagnostics = {});

}
