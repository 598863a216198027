#include "shell/win32/close_flow.h"

#include "shell/win32/ui_tasks.h"
#include "shell/win32/wide_text.h"

#include <utility>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using NavigationStartingHandler = Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
    ICoreWebView2NavigationStartingEventArgs*>;
using WindowCloseRequestedHandler
    = Callback<ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*>;

// A path the app origin never serves: nothing is requested anyway.
constexpr char const* closing_path = "/closing";

}

CloseFlow::CloseFlow(std::string const& app_origin, std::function<void()> close_window)
    : m_closing_page(to_wide(app_origin + closing_path))
    , m_close_window(std::move(close_window))
    , m_self(std::make_shared<CloseFlow*>(this))
{
}

CloseFlow::~CloseFlow()
{
    detach();
    m_self.reset();
}

void CloseFlow::attach(ComPtr<ICoreWebView2> webview, PageCloseRequests page_requests)
{
    detach();
    if (!webview)
        return;
    std::weak_ptr<CloseFlow*> self = m_self;
    auto handler = NavigationStartingHandler::make(iid_navigation_starting_handler,
        [self](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->on_navigation_starting(args) : S_OK;
        });
    EventToken token {};
    if (FAILED(webview->add_NavigationStarting(handler.get(), &token)))
        return;
    m_token = token;
    m_webview = std::move(webview);
    if (page_requests == PageCloseRequests::Ignored)
        return;
    auto page_request = WindowCloseRequestedHandler::make(
        iid_window_close_requested_handler, [self](ICoreWebView2*, IUnknown*) {
            // Asked from the message loop, outside the runtime's event.
            post_task([self] {
                if (auto alive = self.lock())
                    (*alive)->request();
            });
            return S_OK;
        });
    if (SUCCEEDED(m_webview->add_WindowCloseRequested(page_request.get(), &token)))
        m_page_request_token = token;
}

void CloseFlow::detach()
{
    if (m_webview && m_token)
        m_webview->remove_NavigationStarting(*m_token);
    if (m_webview && m_page_request_token)
        m_webview->remove_WindowCloseRequested(*m_page_request_token);
    m_token.reset();
    m_page_request_token.reset();
    m_webview.reset();
    m_started_while_prompting = false;
}

void CloseFlow::request()
{
    // With no page to ask (the web view is still being made, failed or gone), the window
    // closes as it always did.
    if (!m_webview) {
        m_request.requested();
        return carry_out(m_request.page_agreed());
    }
    carry_out(m_request.requested());
}

void CloseFlow::leave_prompt_shown()
{
    m_request.prompt_shown();
    follow_time_limit();
}

void CloseFlow::leave_prompt_answered(bool leave)
{
    bool const asked_by_us = m_request.prompt_on_screen();
    m_request.prompt_answered(leave);
    follow_time_limit();
    // The runtime went on while the prompt was on screen: "Leave" needs no second asking.
    if (asked_by_us && leave && std::exchange(m_started_while_prompting, false))
        carry_out(m_request.page_agreed());
    m_started_while_prompting = false;
}

HRESULT CloseFlow::on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    TaskMemString uri;
    if (FAILED(args->get_Uri(uri.put())) || uri.text() != m_closing_page)
        return S_OK;
    // The navigation only asks the page; it never loads.
    args->put_Cancel(TRUE);
    // The page's leave handler has run and let it go. Runtimes before 115 go on while the
    // leave prompt is still on screen, and whatever the user answers: the answer decides.
    // Without a request under way (the user chose to stay) the window stays.
    if (m_request.prompt_on_screen())
        m_started_while_prompting = true;
    else if (m_request.waiting_for_page())
        carry_out(m_request.page_agreed());
    return S_OK;
}

void CloseFlow::carry_out(CloseRequest::Step step)
{
    switch (step) {
    case CloseRequest::Step::AskPage: {
        follow_time_limit();
        // A page that cannot be asked is not asked.
        if (!m_webview || FAILED(m_webview->Navigate(m_closing_page.c_str())))
            carry_out(m_request.page_agreed());
        return;
    }
    case CloseRequest::Step::CloseNow: {
        follow_time_limit();
        // Closing the window ends this object: from the message loop, outside any runtime
        // event and outside the caller.
        std::weak_ptr<CloseFlow*> self = m_self;
        post_task([self] {
            if (auto alive = self.lock(); alive && (*alive)->m_close_window)
                (*alive)->m_close_window();
        });
        return;
    }
    case CloseRequest::Step::Nothing:
        return;
    }
}

void CloseFlow::follow_time_limit()
{
    if (m_request.waiting_for_page() && !m_time_limit.pending()) {
        std::weak_ptr<CloseFlow*> self = m_self;
        m_time_limit.start(std::chrono::milliseconds(page_close_answer_limit_ms), [self] {
            if (auto alive = self.lock())
                (*alive)->carry_out((*alive)->m_request.answer_overdue());
        });
    } else if (!m_request.waiting_for_page()) {
        m_time_limit.stop();
    }
}

}
