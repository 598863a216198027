// What a WebView2 web view received with the answers that say a service is down for now (502,
// 503, 504) to its top-level pages: whether a page of the site's came with the answer, and the
// wait its Retry-After asks for. NavigationCompleted gives only the status; the runtime's
// WebResourceResponseReceived gives the headers and, later, the body (GetContent), in no
// fixed order with the navigation's end.
#pragma once

#include "shell/desktop/load_failure.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick::win32 {

struct ServiceErrorAnswer {
    // The Retry-After header's value, when the answer had one.
    std::optional<std::string> retry_after;
    // Nothing until the runtime has handed the body over.
    std::optional<AnswerBody> body;
};

class ServiceErrorAnswers {
public:
    // Whether a response to `url` is one to look at (a top-level page under way or just ended).
    using Watched = std::function<bool(std::wstring_view url)>;
    // The body of the answer to `url` is known now.
    using BodyKnown = std::function<void(std::wstring const& url)>;

    ServiceErrorAnswers();
    ~ServiceErrorAnswers();
    ServiceErrorAnswers(ServiceErrorAnswers const&) = delete;
    ServiceErrorAnswers& operator=(ServiceErrorAnswers const&) = delete;

    // Runtimes without WebResourceResponseReceived (before ICoreWebView2_2) leave it unattached.
    void attach(ComPtr<webview2::ICoreWebView2> const& webview, Watched watched, BodyKnown body_known);
    void detach();
    bool attached() const { return m_token.has_value(); }

    // What came with the last service error answer, when it was one to `url` (its fragment
    // aside).
    std::optional<ServiceErrorAnswer> answer_to(std::wstring_view url) const;
    // The answer received last belongs to a page no longer asked for.
    void forget() { m_last.reset(); }

private:
    HRESULT on_response(webview2::ICoreWebView2WebResourceResponseReceivedEventArgs* args);
    void body_read(std::wstring const& url, AnswerBody body);

    ComPtr<webview2::ICoreWebView2_2> m_webview;
    std::optional<webview2::EventToken> m_token;
    Watched m_watched;
    BodyKnown m_body_known;
    // The top-level document has one navigation at a time: its last answer is the one.
    struct Received {
        std::wstring url;
        ServiceErrorAnswer answer;
    };
    std::optional<Received> m_last;
    std::shared_ptr<ServiceErrorAnswers*> m_self;
};

// An address without its fragment: the part a request asks the server for.
std::wstring_view requested_part(std::wstring_view url);

}
