#include "shell/win32/webview2_download_starts.h"

#include "shell/win32/hosted_site.h"
#include "shell/win32/question_dialog.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/downloads.h"
#include "shell/win32/webview2_service_answers.h"
#include "shell/win32/wide_text.h"

#include <iterator>
#include <string_view>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using WebResourceRequestedHandler = Callback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
    ICoreWebView2WebResourceRequestedEventArgs*>;
using DownloadStartingHandler = Callback<ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*,
    ICoreWebView2DownloadStartingEventArgs*>;
using NavigationStartingHandler = Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
    ICoreWebView2NavigationStartingEventArgs*>;

// More than the requests one click leads to (a redirect chain, frames): a download's request
// is the newest of its address by far when its answer arrives.
constexpr std::size_t most_noted_requests = 64;

std::optional<std::string> text_if_any(TaskMemString const& text)
{
    if (!text)
        return std::nullopt;
    return to_utf8(text.text());
}

std::optional<std::string> source_of(ICoreWebView2* webview)
{
    TaskMemString document;
    if (webview && SUCCEEDED(webview->get_Source(document.put())))
        return text_if_any(document);
    return std::nullopt;
}

std::optional<std::string> referer_of(ICoreWebView2HttpRequestHeaders* headers)
{
    TaskMemString referer;
    if (headers && SUCCEEDED(headers->GetHeader(L"Referer", referer.put())))
        return text_if_any(referer);
    return std::nullopt;
}

void answer_after_asking(ComPtr<ICoreWebView2DownloadStartingEventArgs> args,
    ComPtr<ICoreWebView2Deferral> deferral, AskToDownload ask, DownloadQuestion question, DownloadEnded ended)
{
    // Refused, it is no failure to report (as on GTK): it ends without a word.
    if (ask && ask(question))
        answer_download_starting(args.get(), std::move(ended));
    else
        args->put_Cancel(TRUE);
    deferral->Complete();
}

}

bool ask_to_download_in_task_dialog(
    HWND owner, std::string const& program_name, DownloadQuestion const& question)
{
    // Cancel is the default answer, and the close box's.
    UiTexts const& texts = ui_texts(user_ui_language());
    std::wstring const download = to_wide(windows_mnemonic(texts.download));
    // The shared word has no key letter (GTK's Cancel buttons have none); here it is Alt plus
    // its first letter, as Download's is.
    std::wstring const cancel = L"&" + to_wide(windows_mnemonic(texts.cancel));
    return ask_question(owner,
        Question {
            .title = program_name,
            .question = question.question,
            .detail = question.detail,
            .agree = download.c_str(),
            .refuse = cancel.c_str(),
        });
}

void add_request_filter(ICoreWebView2* webview, wchar_t const* uri, int context)
{
    if (auto webview22 = ComPtr<ICoreWebView2>::retain(webview).query<ICoreWebView2_22>(iid_webview22);
        webview22
        && SUCCEEDED(webview22->AddWebResourceRequestedFilterWithRequestSourceKinds(
            uri, context, web_resource_source_document)))
        return;
    webview->AddWebResourceRequestedFilter(uri, context);
}

DownloadSource made_by_page_source(std::wstring const& uri, std::optional<std::string> document)
{
    std::wstring_view const address(uri);
    if (address.starts_with(L"blob:"))
        return { std::move(document), to_utf8(address.substr(5)) };
    if (address.starts_with(L"data:"))
        return { document, document };
    return {};
}

void RecentRequests::note(std::wstring const& uri, DownloadSource source)
{
    if (m_requests.size() == most_noted_requests)
        m_requests.pop_front();
    m_requests.emplace_back(std::wstring(requested_part(uri)), std::move(source));
}

std::optional<DownloadSource> RecentRequests::source_of(std::wstring const& uri) const
{
    std::wstring_view const wanted = requested_part(uri);
    for (auto request = m_requests.rbegin(); request != m_requests.rend(); ++request) {
        if (request->first == wanted)
            return request->second;
    }
    return std::nullopt;
}

DownloadStarts::DownloadStarts(AskToDownload ask, DownloadEnded ended)
    : m_ask(std::move(ask))
    , m_ended(std::move(ended))
    , m_self(std::make_shared<DownloadStarts*>(this))
{
}

DownloadStarts::~DownloadStarts()
{
    detach();
    m_self.reset();
}

void DownloadStarts::attach(ComPtr<ICoreWebView2> webview)
{
    detach();
    if (!webview)
        return;
    m_webview = std::move(webview);
    m_webview4 = m_webview.query<ICoreWebView2_4>(iid_webview4);
    if (!m_webview4)
        return;
    std::weak_ptr<DownloadStarts*> self = m_self;
    EventToken token {};
    auto requests = WebResourceRequestedHandler::make(iid_web_resource_requested_handler,
        [self](ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->on_request(sender, args) : S_OK;
        });
    if (SUCCEEDED(m_webview->add_WebResourceRequested(requests.get(), &token)))
        m_request_token = token;
    // Only looked at, never answered: the requests go on to the network as they would.
    add_request_filter(m_webview.get(), L"*", web_resource_context_other);
    auto navigations = NavigationStartingHandler::make(iid_navigation_starting_handler,
        [self](ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args) {
            if (auto alive = self.lock(); alive && args)
                (*alive)->on_navigation_starting(sender, args);
            return S_OK;
        });
    if (SUCCEEDED(m_webview->add_NavigationStarting(navigations.get(), &token)))
        m_navigation_token = token;
    if (SUCCEEDED(m_webview->add_FrameNavigationStarting(navigations.get(), &token)))
        m_frame_navigation_token = token;
    auto downloads = DownloadStartingHandler::make(iid_download_starting_handler,
        [self](ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args) {
            auto alive = self.lock();
            if (!alive)
                return args ? args->put_Cancel(TRUE) : S_OK;
            return (*alive)->on_download_starting(sender, args);
        });
    if (SUCCEEDED(m_webview4->add_DownloadStarting(downloads.get(), &token)))
        m_download_token = token;
}

void DownloadStarts::detach()
{
    if (m_webview && m_request_token)
        m_webview->remove_WebResourceRequested(*m_request_token);
    if (m_webview4 && m_download_token)
        m_webview4->remove_DownloadStarting(*m_download_token);
    if (m_webview && m_navigation_token)
        m_webview->remove_NavigationStarting(*m_navigation_token);
    if (m_webview && m_frame_navigation_token)
        m_webview->remove_FrameNavigationStarting(*m_frame_navigation_token);
    m_navigation_token.reset();
    m_frame_navigation_token.reset();
    m_request_token.reset();
    m_download_token.reset();
    m_webview4.reset();
    m_webview.reset();
}

HRESULT DownloadStarts::on_request(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args)
{
    ComPtr<ICoreWebView2WebResourceRequest> request;
    TaskMemString uri;
    if (!args || FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(uri.put())))
        return S_OK;
    ComPtr<ICoreWebView2HttpRequestHeaders> headers;
    request->get_Headers(headers.put());
    DownloadSource source { source_of(sender), referer_of(headers.get()) };
    m_recent.note(uri.text(), std::move(source));
    return S_OK;
}

void DownloadStarts::on_navigation_starting(
    ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args)
{
    // A navigation, a frame's or the window's, may turn out a download (an attachment); its
    // own request headers say what referrer it names.
    TaskMemString uri;
    ComPtr<ICoreWebView2HttpRequestHeaders> headers;
    if (FAILED(args->get_Uri(uri.put())) || !uri)
        return;
    args->get_RequestHeaders(headers.put());
    m_recent.note(uri.text(), DownloadSource { source_of(sender), referer_of(headers.get()) });
}

HRESULT DownloadStarts::on_download_starting(
    ICoreWebView2* sender, ICoreWebView2DownloadStartingEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    ComPtr<ICoreWebView2DownloadOperation> operation;
    TaskMemString uri;
    if (SUCCEEDED(args->get_DownloadOperation(operation.put())) && operation)
        operation->get_Uri(uri.put());
    // A download whose request went by unseen started nowhere we know: it is asked about.
    DownloadSource const source
        = m_recent.source_of(uri.text()).value_or(made_by_page_source(uri.text(), source_of(sender)));
    std::string const hosted = hosted_origin();
    switch (judge_download_start(source.document, source.referer, hosted)) {
    case DownloadAsk::SaveWithoutAsking:
        return answer_download_starting(args, m_ended);
    case DownloadAsk::AskFirst:
        break;
    }
    DownloadQuestion question = download_question(ui_texts(user_ui_language()),
        download_site_to_name(source.document, source.referer, hosted, to_utf8(uri.text())),
        download_file_name(args));
    // The download waits for the answer, asked from the message loop rather than inside the
    // runtime's event.
    ComPtr<ICoreWebView2Deferral> deferral;
    if (FAILED(args->GetDeferral(deferral.put())) || !deferral)
        return args->put_Cancel(TRUE);
    auto waiting = ComPtr<ICoreWebView2DownloadStartingEventArgs>::retain(args);
    if (!post_task([waiting, deferral, ask = m_ask, question = std::move(question), ended = m_ended] {
            answer_after_asking(waiting, deferral, ask, question, ended);
        })) {
        args->put_Cancel(TRUE);
        deferral->Complete();
    }
    return S_OK;
}

}
