// Where each download of a web view started, and what that means for it: the runtime's
// DownloadStarting says nothing of the document that asked for the file, so the requests
// that may become downloads are noted as they go out, with the document the web view showed
// then and the origin their Referer header names: navigations from NavigationStarting and
// FrameNavigationStarting (their own request headers), which the runtime raises in every web
// view, and requests of no particular kind (a link with the download attribute) from a
// WebResourceRequested filter. No document filter is relied on: a "*" document filter does not
// fire in a secondary web view of the same browser process (WebView2Feedback #4689). A file
// the page made itself (blob:, data:) goes out as no request: a blob: address names the origin
// of the document that made it, which stands in for the Referer; a data: address names none,
// and the document on show is its only fact. When the download starts, the core rule
// (judge_download_start(), shell/desktop/download_trust.h) decides from that note whether it is
// saved at once or the user is asked first.
#pragma once

#include "shell/desktop/download_notice_text.h"
#include "shell/desktop/download_trust.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"
#include "shell/win32/downloads.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orbelwick::win32 {

// What was known when the request for a download went out.
struct DownloadSource {
    // The web view's top-level document (Source) at the time.
    std::optional<std::string> document;
    // The request's Referer header, if it had one.
    std::optional<std::string> referer;
};

// Adds a WebResourceRequested filter for `uri` and `context` whose requests come from the main
// page and its frames of every origin (ICoreWebView2_22, source kind DOCUMENT; never shared or
// service workers, which this program's pages do not start). Runtimes before it have only the
// deprecated filter, which fires for the main frame and its same-origin frames alone
// (WebView2Announcements #102).
void add_request_filter(webview2::ICoreWebView2* webview, wchar_t const* uri, int context);

// The facts of a download whose address no noted request had: for a blob: or data: address,
// the document on show and, standing in for the Referer, the blob's own origin (data: the
// document again); nothing for any other address.
DownloadSource made_by_page_source(std::wstring const& uri, std::optional<std::string> document);

// Asks the user the prompt's question; true to save the file.
using AskToDownload = std::function<bool(DownloadQuestion const&)>;

// The question in a task dialog owned by `owner` and titled `program_name`, as every dialog of
// the program is (a screen reader names a window by its title): Download or Cancel (the
// default).
bool ask_to_download_in_task_dialog(
    HWND owner, std::string const& program_name, DownloadQuestion const& question);

// The most recent requests of one web view, newest last; only as many as a burst of page
// loads leaves.
class RecentRequests {
public:
    void note(std::wstring const& uri, DownloadSource source);
    // The source of the newest request of `uri` (its fragment aside), if it is still known.
    std::optional<DownloadSource> source_of(std::wstring const& uri) const;

private:
    std::deque<std::pair<std::wstring, DownloadSource>> m_requests;
};

class DownloadStarts {
public:
    // `ended` hears how each download that went ahead ended.
    DownloadStarts(AskToDownload ask, DownloadEnded ended);
    ~DownloadStarts();
    DownloadStarts(DownloadStarts const&) = delete;
    DownloadStarts& operator=(DownloadStarts const&) = delete;

    // From now on the requests of `webview` are noted and its downloads answered: saved at
    // once where the core rule says so, otherwise only after the user agreed (asked from the
    // message loop, the download waiting on a deferral). Runtimes without DownloadStarting
    // keep their own download handling.
    void attach(ComPtr<webview2::ICoreWebView2> webview);
    void detach();

private:
    HRESULT on_request(
        webview2::ICoreWebView2* sender, webview2::ICoreWebView2WebResourceRequestedEventArgs* args);
    void on_navigation_starting(
        webview2::ICoreWebView2* sender, webview2::ICoreWebView2NavigationStartingEventArgs* args);
    HRESULT on_download_starting(
        webview2::ICoreWebView2* sender, webview2::ICoreWebView2DownloadStartingEventArgs* args);

    AskToDownload m_ask;
    DownloadEnded m_ended;
    ComPtr<webview2::ICoreWebView2> m_webview;
    ComPtr<webview2::ICoreWebView2_4> m_webview4;
    std::optional<webview2::EventToken> m_request_token;
    std::optional<webview2::EventToken> m_download_token;
    std::optional<webview2::EventToken> m_navigation_token;
    std::optional<webview2::EventToken> m_frame_navigation_token;
    RecentRequests m_recent;
    std::shared_ptr<DownloadStarts*> m_self;
};

}
