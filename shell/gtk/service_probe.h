// A try in the background at a page that could not be loaded: one GET request from the
// program's own process, off the web view, so that the page on show (and the focus in it)
// stays as it is until the page can be loaded again.
#pragma once

#include "shell/desktop/load_failure.h"

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

typedef struct _SoupSession SoupSession;

namespace orbelwick {

struct ProbeAnswer {
    // How the try ended, in the kinds of load_failure.h.
    LoadFailureKind kind { LoadFailureKind::OtherNetworkFailure };
    // The answer's Retry-After header, when it has one.
    std::optional<std::string> retry_after {};
};

class ServiceProbe {
public:
    ServiceProbe();
    ~ServiceProbe();
    ServiceProbe(ServiceProbe const&) = delete;
    ServiceProbe& operator=(ServiceProbe const&) = delete;

    // Asks `url` once, following no redirect (a redirect is an answer too), and calls
    // `on_answer` on the main thread with how it ended. A try still under way is cancelled
    // first. Nothing is called after cancel() or destruction.
    void start(std::string const& url, std::function<void(ProbeAnswer)> on_answer);
    void cancel();
    bool running() const { return m_cancellable != nullptr; }

private:
    static void on_sent(GObject* session, GAsyncResult* result, gpointer data);

    SoupSession* m_session { nullptr };
    GCancellable* m_cancellable { nullptr };
    std::function<void(ProbeAnswer)> m_on_answer;
};

}
