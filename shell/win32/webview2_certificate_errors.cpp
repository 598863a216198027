#include "shell/win32/webview2_certificate_errors.h"

#include "shell/desktop/failure_pages.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <utility>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using NavigationCompletedHandler = Callback<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
    ICoreWebView2NavigationCompletedEventArgs*>;
using CertificateErrorHandler = Callback<ICoreWebView2ServerCertificateErrorDetectedEventHandler,
    ICoreWebView2*, ICoreWebView2ServerCertificateErrorDetectedEventArgs*>;

}

CertificateErrors::CertificateErrors()
    : m_self(std::make_shared<CertificateErrors*>(this))
{
}

CertificateErrors::~CertificateErrors()
{
    detach();
    m_self.reset();
}

void CertificateErrors::attach(ComPtr<ICoreWebView2> webview)
{
    detach();
    m_webview14 = webview.query<ICoreWebView2_14>(iid_webview14);
    if (!m_webview14)
        return;
    m_webview = std::move(webview);
    std::weak_ptr<CertificateErrors*> self = m_self;
    EventToken token {};
    auto navigations = NavigationCompletedHandler::make(iid_navigation_completed_handler,
        [self](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->on_navigation_completed(args) : S_OK;
        });
    if (SUCCEEDED(m_webview->add_NavigationCompleted(navigations.get(), &token)))
        m_navigation_token = token;
    auto errors = CertificateErrorHandler::make(iid_certificate_error_handler,
        [self](ICoreWebView2*, ICoreWebView2ServerCertificateErrorDetectedEventArgs* args) {
            auto alive = self.lock();
            if (!alive)
                return args ? args->put_Action(CertificateErrorAction::Cancel) : S_OK;
            return (*alive)->on_certificate_error(args);
        });
    if (SUCCEEDED(m_webview14->add_ServerCertificateErrorDetected(errors.get(), &token)))
        m_certificate_token = token;
}

void CertificateErrors::detach()
{
    if (m_webview && m_navigation_token)
        m_webview->remove_NavigationCompleted(*m_navigation_token);
    if (m_webview14 && m_certificate_token)
        m_webview14->remove_ServerCertificateErrorDetected(*m_certificate_token);
    m_navigation_token.reset();
    m_certificate_token.reset();
    m_webview14.reset();
    m_webview.reset();
    m_page_failed_on_certificate = false;
}

HRESULT CertificateErrors::on_navigation_completed(ICoreWebView2NavigationCompletedEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    BOOL success = TRUE;
    int status = 0;
    args->get_IsSuccess(&success);
    args->get_WebErrorStatus(&status);
    m_page_failed_on_certificate = !success && is_certificate_error_status(status);
    return S_OK;
}

HRESULT CertificateErrors::on_certificate_error(ICoreWebView2ServerCertificateErrorDetectedEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    HRESULT const cancelled = args->put_Action(CertificateErrorAction::Cancel);
    if (!std::exchange(m_page_failed_on_certificate, false))
        return cancelled;
    TaskMemString uri;
    args->get_RequestUri(uri.put());
    std::wstring const page = to_wide(certificate_page_html(to_utf8(uri.text()), user_ui_language()));
    // Shown once the runtime has taken the answer, not from inside its event.
    std::weak_ptr<CertificateErrors*> self = m_self;
    post_task([self, page] {
        if (auto alive = self.lock(); alive && (*alive)->m_webview)
            (*alive)->m_webview->NavigateToString(page.c_str());
    });
    return cancelled;
}

}
