// The app-origin asset server as the WebView2 layer uses it: requests for
// "http://orbelwick.localhost/*" answered from the asset table.
#pragma once

#include "content/serving_policy.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {
class Assets;
}

namespace orbelwick::win32 {

// One answer in the form WebView2's CreateWebResourceResponse takes it.
struct AppOriginAnswer {
    std::uint16_t status { 0 };
    // The standard reason phrase of the status.
    std::string reason;
    // "Name: value" lines joined with CR LF, in the server's order.
    std::string headers;
    std::vector<std::uint8_t> body;
};

// Answers requests with serve_app_origin_request(); `assets` must outlive it. Keeps no
// state between requests, so it may be called from any thread.
class AppOriginServer {
public:
    AppOriginServer(Assets const& assets, ServingPolicy policy);
    ~AppOriginServer();
    AppOriginServer(AppOriginServer const&) = delete;
    AppOriginServer& operator=(AppOriginServer const&) = delete;

    // The answer to `request_url` for a web view whose window has origin `origin`.
    AppOriginAnswer serve(std::string_view request_url, std::string_view origin) const;

private:
    Assets const& m_assets;
    ServingPolicy const m_policy;
};

}
