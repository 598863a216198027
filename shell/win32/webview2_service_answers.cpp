#include "shell/win32/webview2_service_answers.h"

#include "shell/desktop/load_recovery.h"
#include "shell/win32/wide_text.h"

#include <utility>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using ResponseReceivedHandler = Callback<ICoreWebView2WebResourceResponseReceivedEventHandler, ICoreWebView2*,
    ICoreWebView2WebResourceResponseReceivedEventArgs*>;
using ContentHandler
    = Callback<ICoreWebView2WebResourceResponseViewGetContentCompletedHandler, HRESULT, IStream*>;

// A body the runtime keeps back (null) reads as none: there is nothing of it to show.
AnswerBody body_of(IStream* content)
{
    if (!content)
        return AnswerBody::Empty;
    char first = 0;
    ULONG read = 0;
    return SUCCEEDED(content->Read(&first, 1, &read)) && read == 1 ? AnswerBody::NotEmpty : AnswerBody::Empty;
}

}

std::wstring_view requested_part(std::wstring_view url) { return url.substr(0, url.find(L'#')); }

ServiceErrorAnswers::ServiceErrorAnswers()
    : m_self(std::make_shared<ServiceErrorAnswers*>(this))
{
}

ServiceErrorAnswers::~ServiceErrorAnswers()
{
    detach();
    m_self.reset();
}

void ServiceErrorAnswers::attach(ComPtr<ICoreWebView2> const& webview, Watched watched, BodyKnown body_known)
{
    detach();
    if (!webview || !(m_webview = webview.query<ICoreWebView2_2>(iid_webview2)))
        return;
    m_watched = std::move(watched);
    m_body_known = std::move(body_known);
    std::weak_ptr<ServiceErrorAnswers*> self = m_self;
    auto handler = ResponseReceivedHandler::make(iid_response_received_handler,
        [self](ICoreWebView2*, ICoreWebView2WebResourceResponseReceivedEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->on_response(args) : S_OK;
        });
    EventToken token {};
    if (SUCCEEDED(m_webview->add_WebResourceResponseReceived(handler.get(), &token)))
        m_token = token;
    else
        m_webview.reset();
}

void ServiceErrorAnswers::detach()
{
    if (m_webview && m_token)
        m_webview->remove_WebResourceResponseReceived(*m_token);
    m_token.reset();
    m_webview.reset();
    m_last.reset();
    m_watched = nullptr;
    m_body_known = nullptr;
}

std::optional<ServiceErrorAnswer> ServiceErrorAnswers::answer_to(std::wstring_view url) const
{
    if (!m_last || m_last->url != requested_part(url))
        return std::nullopt;
    return m_last->answer;
}

HRESULT ServiceErrorAnswers::on_response(ICoreWebView2WebResourceResponseReceivedEventArgs* args)
{
    if (!args)
        return S_OK;
    ComPtr<ICoreWebView2WebResourceRequest> request;
    ComPtr<ICoreWebView2WebResourceResponseView> response;
    TaskMemString uri;
    int status = 0;
    if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(uri.put()))
        || FAILED(args->get_Response(response.put())) || !response
        || FAILED(response->get_StatusCode(&status))
        || !answer_is_looked_at(status, FailedPage::HostedApplication))
        return S_OK;
    std::wstring const url(requested_part(uri.text()));
    if (!m_watched || !m_watched(url))
        return S_OK;
    ServiceErrorAnswer answer;
    ComPtr<ICoreWebView2HttpResponseHeaders> headers;
    TaskMemString retry_after;
    if (SUCCEEDED(response->get_Headers(headers.put())) && headers
        && SUCCEEDED(headers->GetHeader(L"Retry-After", retry_after.put())))
        answer.retry_after = to_utf8(retry_after.text());
    m_last = Received { .url = url, .answer = answer };
    std::weak_ptr<ServiceErrorAnswers*> self = m_self;
    auto read = ContentHandler::make(
        iid_get_content_completed_handler, [self, url](HRESULT error, IStream* content) {
            if (auto alive = self.lock())
                (*alive)->body_read(url, SUCCEEDED(error) ? body_of(content) : AnswerBody::NotEmpty);
            return S_OK;
        });
    // Should the body never come, the answer counts as one with a page (the site's, which stays).
    if (FAILED(response->GetContent(read.get())))
        body_read(url, AnswerBody::NotEmpty);
    return S_OK;
}

void ServiceErrorAnswers::body_read(std::wstring const& url, AnswerBody body)
{
    if (!m_last || m_last->url != url)
        return;
    m_last->answer.body = body;
    if (m_body_known)
        m_body_known(url);
}

}
