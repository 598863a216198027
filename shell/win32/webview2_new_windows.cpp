#include "shell/win32/webview2_new_windows.h"

#include "content/app_origin.h"
#include "shell/desktop/navigation_guard.h"
#include "shell/desktop/site_origin.h"
#include "shell/win32/hosted_site.h"
#include "shell/win32/wide_text.h"

#include <shellapi.h>

namespace orbelwick::win32 {

NewWindowDecision decide_new_window(
    std::string_view uri, std::string_view page_url, bool user_initiated, std::string_view app_origin)
{
    auto const target = web_origin_of(uri);
    if (!target)
        return NewWindowDecision::Refuse;
    bool const loopback = judge_navigation(uri, app_origin, hosted_origin()) == NavigationVerdict::Refuse;
    if (!loopback && app_origin_of_url(uri))
        return NewWindowDecision::HostInProgram;
    // A link the user clicked opens in their browser, wherever it leads, as on Linux: the
    // program itself never shows it.
    if (user_initiated && web_origin_of(page_url) != target)
        return NewWindowDecision::OpenInBrowser;
    if (loopback)
        return NewWindowDecision::Refuse;
    return NewWindowDecision::HostInProgram;
}

NewWindowRequest::NewWindowRequest(ComPtr<webview2::ICoreWebView2NewWindowRequestedEventArgs> args,
    ComPtr<webview2::ICoreWebView2Deferral> deferral, std::string uri, bool user_initiated,
    WindowFeatures features)
    : m_args(std::move(args))
    , m_deferral(std::move(deferral))
    , m_uri(std::move(uri))
    , m_user_initiated(user_initiated)
    , m_features(features)
{
}

NewWindowRequest::~NewWindowRequest() { refuse(); }

HRESULT NewWindowRequest::give_web_view(webview2::ICoreWebView2* webview)
{
    if (!m_args)
        return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    return m_args->put_NewWindow(webview);
}

void NewWindowRequest::complete()
{
    if (m_deferral)
        m_deferral->Complete();
    m_deferral.reset();
    m_args.reset();
}

void NewWindowRequest::refuse()
{
    if (!m_args)
        return;
    m_args->put_Handled(TRUE);
    complete();
}

WindowFeatures window_features_of(webview2::ICoreWebView2NewWindowRequestedEventArgs* args)
{
    WindowFeatures features;
    ComPtr<webview2::ICoreWebView2WindowFeatures> asked;
    if (FAILED(args->get_WindowFeatures(asked.put())) || !asked)
        return features;
    BOOL has_size = FALSE;
    UINT32 width = 0;
    UINT32 height = 0;
    if (SUCCEEDED(asked->get_HasSize(&has_size)) && has_size && SUCCEEDED(asked->get_Width(&width))
        && SUCCEEDED(asked->get_Height(&height))) {
        features.width = width;
        features.height = height;
    }
    BOOL has_position = FALSE;
    UINT32 left = 0;
    UINT32 top = 0;
    if (SUCCEEDED(asked->get_HasPosition(&has_position)) && has_position && SUCCEEDED(asked->get_Left(&left))
        && SUCCEEDED(asked->get_Top(&top))) {
        features.left = left;
        features.top = top;
    }
    return features;
}

HRESULT answer_new_window(webview2::ICoreWebView2* sender,
    webview2::ICoreWebView2NewWindowRequestedEventArgs* args, std::string_view app_origin,
    HostNewWindow const& host_in_program)
{
    if (!args)
        return E_INVALIDARG;
    TaskMemString uri;
    if (FAILED(args->get_Uri(uri.put())))
        return args->put_Handled(TRUE);
    BOOL user_initiated = FALSE;
    args->get_IsUserInitiated(&user_initiated);
    TaskMemString page;
    if (sender)
        sender->get_Source(page.put());
    std::string const target = to_utf8(uri.text());
    NewWindowDecision decision
        = decide_new_window(target, to_utf8(page.text()), user_initiated != FALSE, app_origin);
    switch (decision) {
    case NewWindowDecision::HostInProgram: {
        ComPtr<webview2::ICoreWebView2Deferral> deferral;
        if (!host_in_program || FAILED(args->GetDeferral(deferral.put())) || !deferral)
            return args->put_Handled(TRUE);
        // Whether it opens (one window per gesture: the runtime blocks no popups of its own) is
        // the program's families' to say.
        host_in_program(
            NewWindowRequest(ComPtr<webview2::ICoreWebView2NewWindowRequestedEventArgs>::retain(args),
                std::move(deferral), target, user_initiated != FALSE, window_features_of(args)));
        return S_OK;
    }
    case NewWindowDecision::OpenInBrowser: {
        std::wstring const address = uri.text();
        ShellExecuteW(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return args->put_Handled(TRUE);
    }
    case NewWindowDecision::Refuse:
        return args->put_Handled(TRUE);
    }
    return args->put_Handled(TRUE);
}

}
