#include "shell/gtk/download_conversions.h"

#include "shell/gtk/download_notice.h"
#include "shell/gtk/downloads.h"
#include "shell/gtk/gobject_ptr.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orbelwick {

namespace {

constexpr char const* conversions_key = "orbelwick-download-conversions";
// How long a navigation waits for the downloads its page asked for just before to start;
// they start within milliseconds unless the navigation has cost them their start.
constexpr guint start_wait_ms = 1000;

// A response decided as a download that has not started yet.
struct Conversion {
    std::string uri;
    // Only a GET request may be sent again.
    bool repeatable { false };
    std::string suggested_name;
    // Where it started: a download asked for again is judged as this one.
    DownloadStart start;
};

// The downloads a view has asked for that have not started yet, and the navigations
// waiting for them.
struct Conversions {
    WebKitWebView* view { nullptr };
    std::vector<Conversion> pending;
    std::vector<GObjectPtr<WebKitPolicyDecision>> held;
    guint timeout { 0 };
    std::uint64_t presses { 0 };

    ~Conversions()
    {
        if (timeout != 0)
            g_source_remove(timeout);
        // The view is going: what waited for it goes nowhere.
        for (auto& decision : held)
            webkit_policy_decision_ignore(decision.get());
    }

    void release()
    {
        if (timeout != 0) {
            g_source_remove(timeout);
            timeout = 0;
        }
        for (auto& decision : std::exchange(held, {}))
            webkit_policy_decision_use(decision.get());
    }

    // The wait is over: what has still not started is asked for again, or reported.
    void give_up_waiting()
    {
        timeout = 0;
        for (Conversion const& lost : std::exchange(pending, {})) {
            if (lost.repeatable) {
                // A download like any other from here on, judged by where the first started.
                if (WebKitDownload* again = webkit_web_view_download_uri(view, lost.uri.c_str())) {
                    remember_download_start(again, lost.start);
                    g_object_unref(again);
                }
            } else {
                show_download_notice(view, DownloadOutcome::Failed,
                    std::filesystem::path(lost.suggested_name), DownloadFailure::PageMovedOn);
            }
        }
        release();
    }
};

Conversions* conversions_of(WebKitWebView* view)
{
    return view ? static_cast<Conversions*>(g_object_get_data(G_OBJECT(view), conversions_key)) : nullptr;
}

bool is_attachment(WebKitURIResponse* response)
{
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (!headers)
        return false;
    char* disposition = nullptr;
    GHashTable* parameters = nullptr;
    if (!soup_message_headers_get_content_disposition(headers, &disposition, &parameters))
        return false;
    bool const attachment = disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
    g_free(disposition);
    if (parameters)
        g_hash_table_destroy(parameters);
    return attachment;
}

gboolean decide_response(Conversions& conversions, WebKitResponsePolicyDecision* decision)
{
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision) || !response
        || (!is_attachment(response) && webkit_response_policy_decision_is_mime_type_supported(decision)))
        return FALSE;
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
    char const* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    char const* method = request ? webkit_uri_request_get_http_method(request) : nullptr;
    char const* suggested = webkit_uri_response_get_suggested_filename(response);
    conversions.pending.push_back(Conversion {
        .uri = uri ? uri : "",
        .repeatable = uri && (!method || g_ascii_strcasecmp(method, "GET") == 0),
        .suggested_name = suggested && *suggested ? suggested : "download",
        .start = download_start_of(conversions.view, request),
    });
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
}

gboolean on_decide_policy(
    WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    auto* conversions = static_cast<Conversions*>(data);
    try {
        switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            if (conversions->pending.empty())
                return FALSE;
            conversions->held.push_back(GObjectPtr<WebKitPolicyDecision>::retain(decision));
            if (conversions->timeout == 0) {
                conversions->timeout = g_timeout_add(
                    start_wait_ms,
                    [](gpointer data) -> gboolean {
                        try {
                            static_cast<Conversions*>(data)->give_up_waiting();
                        } catch (...) {
                        }
                        return G_SOURCE_REMOVE;
                    },
                    conversions);
            }
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            return FALSE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            return decide_response(*conversions, WEBKIT_RESPONSE_POLICY_DECISION(decision));
        }
        return FALSE;
    } catch (...) {
        return FALSE;
    }
}

}

void watch_download_responses(WebKitWebView* view)
{
    auto* conversions = new Conversions;
    conversions->view = view;
    g_object_set_data_full(G_OBJECT(view), conversions_key, conversions,
        [](gpointer conversions) { delete static_cast<Conversions*>(conversions); });
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), conversions);
    auto const count_press = +[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        ++static_cast<Conversions*>(data)->presses;
        return FALSE;
    };
    g_signal_connect(view, "button-press-event", G_CALLBACK(count_press), conversions);
    g_signal_connect(view, "key-press-event", G_CALLBACK(count_press), conversions);
}

std::uint64_t user_presses_in(WebKitWebView* view)
{
    Conversions const* conversions = conversions_of(view);
    return conversions ? conversions->presses : 0;
}

void download_has_started(WebKitDownload* download)
{
    Conversions* conversions = conversions_of(webkit_download_get_web_view(download));
    if (!conversions || conversions->pending.empty())
        return;
    WebKitURIRequest* request = webkit_download_get_request(download);
    std::string const uri
        = request && webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
    auto const found = std::find_if(conversions->pending.begin(), conversions->pending.end(),
        [&](Conversion const& conversion) { return conversion.uri == uri; });
    if (found == conversions->pending.end())
        return;
    conversions->pending.erase(found);
    if (conversions->pending.empty())
        conversions->release();
}

}
