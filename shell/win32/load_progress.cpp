#include "shell/win32/load_progress.h"

#include "shell/desktop/ui_text.h"
#include "shell/win32/accessible_annotation.h"
#include "shell/win32/dpi_awareness.h"
#include "shell/win32/owned_window.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <oleacc.h>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using NavigationStartingHandler = Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
    ICoreWebView2NavigationStartingEventArgs*>;
using ContentLoadingHandler = Callback<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
    ICoreWebView2ContentLoadingEventArgs*>;
using NavigationCompletedHandler = Callback<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
    ICoreWebView2NavigationCompletedEventArgs*>;

constexpr wchar_t const* progress_class = L"Orbelwick Load Progress";
constexpr UINT_PTR animation_timer = 1;
constexpr UINT animation_interval_ms = 50;
// The moving block is a quarter of the width and crosses it in this many steps.
constexpr unsigned steps_across = 40;
constexpr COLORREF track_colour = RGB(0xE0, 0xF2, 0xFE);
// What a screen reader is told of the bar: a progress bar that shows no amount, busy while on
// show (the standard proxy adds nothing to a window of our class but its name).
constexpr long shown_state = STATE_SYSTEM_BUSY | STATE_SYSTEM_READONLY;
constexpr long hidden_state = STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_READONLY;

}

LoadProgressWindow::LoadProgressWindow(HWND parent)
    : m_parent(parent)
    , m_accent(CreateSolidBrush(RGB(progress_colour.r, progress_colour.g, progress_colour.b)))
    , m_track(CreateSolidBrush(track_colour))
    , m_self(std::make_shared<LoadProgressWindow*>(this))
{
    m_bar = WindowHandle(create_owned_child(this, progress_class, parent, IDC_APPSTARTING));
    if (!m_bar)
        return;
    // Its window text is its name ("Loading…").
    SetWindowTextW(m_bar.get(), to_wide(ui_texts(user_ui_language()).loading).c_str());
    // Its state is the proxy's own (invisible) until it first shows.
    annotate(m_bar.get(), AccessibleProperty::Role, ROLE_SYSTEM_PROGRESSBAR);
}

LoadProgressWindow::~LoadProgressWindow()
{
    detach();
    m_self.reset();
}

void LoadProgressWindow::attach(ComPtr<ICoreWebView2> webview)
{
    detach();
    if (!webview)
        return;
    m_webview = webview;
    std::weak_ptr<LoadProgressWindow*> self = m_self;
    EventToken token {};
    auto starting = NavigationStartingHandler::make(iid_navigation_starting_handler,
        [self](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            BOOL redirected = FALSE;
            BOOL cancelled = FALSE;
            if (!args || FAILED(args->get_IsRedirected(&redirected)) || FAILED(args->get_Cancel(&cancelled)))
                return S_OK;
            if (auto alive = self.lock(); alive && !redirected && !cancelled)
                (*alive)->started();
            return S_OK;
        });
    if (SUCCEEDED(webview->add_NavigationStarting(starting.get(), &token)))
        m_detach.push_back([webview, token] { webview->remove_NavigationStarting(token); });
    auto loading = ContentLoadingHandler::make(
        iid_content_loading_handler, [self](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
            if (auto alive = self.lock())
                (*alive)->ended();
            return S_OK;
        });
    if (SUCCEEDED(webview->add_ContentLoading(loading.get(), &token)))
        m_detach.push_back([webview, token] { webview->remove_ContentLoading(token); });
    auto completed = NavigationCompletedHandler::make(
        iid_navigation_completed_handler, [self](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
            if (auto alive = self.lock())
                (*alive)->ended();
            return S_OK;
        });
    if (SUCCEEDED(webview->add_NavigationCompleted(completed.get(), &token)))
        m_detach.push_back([webview, token] { webview->remove_NavigationCompleted(token); });
}

void LoadProgressWindow::detach()
{
    for (auto& undo : m_detach)
        undo();
    m_detach.clear();
    m_webview.reset();
    m_delay.stop();
}

void LoadProgressWindow::lay_out(RECT const& bounds)
{
    m_bounds = bounds;
    if (!m_bar)
        return;
    int const height = to_physical(progress_bar_height, dpi_for(m_parent));
    // Above the web view's own window.
    SetWindowPos(
        m_bar.get(), HWND_TOP, bounds.left, bounds.top, bounds.right - bounds.left, height, SWP_NOACTIVATE);
}

void LoadProgressWindow::started()
{
    unsigned const number = m_progress.started();
    std::weak_ptr<LoadProgressWindow*> self = m_self;
    m_delay.start(progress_delay, [self, number] {
        auto alive = self.lock();
        if (!alive || !(*alive)->m_progress.due(number) || !(*alive)->m_bar)
            return;
        HWND const bar = (*alive)->m_bar.get();
        if (IsWindowVisible(bar))
            return;
        (*alive)->lay_out((*alive)->m_bounds);
        (*alive)->m_step = 0;
        SetTimer(bar, animation_timer, animation_interval_ms, nullptr);
        annotate(bar, AccessibleProperty::State, shown_state);
        ShowWindow(bar, SW_SHOWNA);
    });
}

void LoadProgressWindow::ended()
{
    m_progress.ended();
    m_delay.stop();
    if (m_bar && IsWindowVisible(m_bar.get())) {
        KillTimer(m_bar.get(), animation_timer);
        ShowWindow(m_bar.get(), SW_HIDE);
        annotate(m_bar.get(), AccessibleProperty::State, hidden_state);
    }
}

LRESULT LoadProgressWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        if (wparam == animation_timer) {
            m_step = (m_step + 1) % steps_across;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint {};
        HDC const dc = BeginPaint(window, &paint);
        RECT client {};
        GetClientRect(window, &client);
        FillRect(dc, &client, m_track.get());
        int const width = client.right - client.left;
        int const block = width / 4;
        // The block slides from one end to the other, always in sight.
        int const left = static_cast<int>((static_cast<long long>(width - block) * m_step) / steps_across);
        RECT const moving { left, client.top, left + block, client.bottom };
        FillRect(dc, &moving, m_accent.get());
        EndPaint(window, &paint);
        return 0;
    }
    case WM_NCDESTROY:
        // The parent took the bar with it.
        clear_annotations(window);
        m_bar.release();
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}
