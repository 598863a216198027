// The app scheme on WebKitGTK: every request of a web context for "orbelwick:" URLs is
// answered by the app-origin server, off the main thread, and completed on the main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orbelwick {

// One complete answer to a request of the app scheme.
struct SchemeResponse {
    std::uint16_t status { 200 };
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Serves one request URL (whole, as the web view asked for it) for a page of `origin`.
// Runs on worker threads: it must only read shared, immutable data.
using SchemeServer = std::function<SchemeResponse(std::string const& url, std::string const& origin)>;

class AppScheme {
public:
    // `server` is called on worker threads. Every window's pages come from the one app
    // origin, "orbelwick://localhost", which is the origin each response names.
    explicit AppScheme(SchemeServer server);
    ~AppScheme();
    AppScheme(AppScheme const&) = delete;
    AppScheme& operator=(AppScheme const&) = delete;

    // Registers the app scheme on `context` and declares it secure and CORS-enabled (so
    // its pages are secure contexts and may fetch from it), and display-isolated (so pages
    // of other schemes can neither navigate to it nor embed it).
    void register_on(WebKitWebContext* context);

    // Runs the main loop until every request in service has been completed; called before
    // the data the server reads goes away.
    void wait_until_idle();

    // Called on the main thread once a request in service has been completed.
    void finished();

private:
    static void on_request(WebKitURISchemeRequest* request, gpointer self);
    void start(WebKitURISchemeRequest* request);

    SchemeServer m_server;
    std::atomic<std::uint32_t> m_in_service { 0 };
};

}
