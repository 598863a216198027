#include "shell/win32/site_bar.h"

#include "shell/desktop/focus_travel.h"
#include "shell/desktop/ui_text.h"
#include "shell/win32/accessible_annotation.h"
#include "shell/win32/bar_painting.h"
#include "shell/win32/dpi_awareness.h"
#include "shell/win32/hosted_site.h"
#include "shell/win32/owned_window.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <oleacc.h>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using ContentLoadingHandler = Callback<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
    ICoreWebView2ContentLoadingEventArgs*>;
using MoveFocusRequestedHandler = Callback<ICoreWebView2MoveFocusRequestedEventHandler,
    ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs*>;

constexpr wchar_t const* bar_class = L"Orbelwick Site Bar";
constexpr int bar_height = 32;
constexpr int bar_padding = 8;
constexpr int button_width = 150;
constexpr int button_height = 24;
constexpr UINT_PTR button_id = 1;
// The BUTTON class's own window procedure, which the button's keys go on to: the window has
// no dialog manager to move the focus, so the button is subclassed for Tab and Enter
// (SetWindowLongPtrW with GWLP_WNDPROC, CallWindowProcW; "Subclassing Controls", Microsoft
// Learn).
WNDPROC button_procedure = nullptr;
// The host inside the bar's sentence keeps its own left-to-right order in an Arabic bar
// (LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE).
std::wstring const isolate_start = L"\u2066";
std::wstring const isolate_end = L"\u2069";

}

SiteBarWindow::SiteBarWindow(Setup setup)
    : m_setup(std::move(setup))
    , m_watch(m_setup.kind, hosted_origin(), m_setup.app_origin, hosted_entry_url(hosted_host()))
    , m_background(CreateSolidBrush(bar_colour))
    , m_self(std::make_shared<SiteBarWindow*>(this))
{
    UiLanguage const language = user_ui_language();
    DWORD const layout = language == UiLanguage::Arabic ? WS_EX_LAYOUTRTL : 0;
    m_bar = WindowHandle(create_owned_child(this, bar_class, m_setup.parent, IDC_ARROW, layout));
    if (!m_bar)
        return;
    // A bar that tells the user something they should know, as an alert (raised in show()).
    annotate(m_bar.get(), AccessibleProperty::Role, ROLE_SYSTEM_ALERT);
    UiTexts const& texts = ui_texts(language);
    std::wstring const label
        = to_wide(m_setup.kind == WindowKind::Program ? texts.site_bar_return : texts.site_bar_close);
    m_font = message_font();
    m_button = create_bar_button(m_bar.get(), label, button_id, m_font.get());
    if (m_button) {
        SetWindowLongPtrW(m_button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        button_procedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&button_keys)));
    }
}

SiteBarWindow::~SiteBarWindow()
{
    detach();
    m_self.reset();
}

void SiteBarWindow::attach(ComPtr<ICoreWebView2Controller> controller, ComPtr<ICoreWebView2> webview)
{
    detach();
    if (!webview)
        return;
    std::weak_ptr<SiteBarWindow*> self = m_self;
    if (controller) {
        auto leaving = MoveFocusRequestedHandler::make(iid_move_focus_requested_handler,
            [self](ICoreWebView2Controller*, ICoreWebView2MoveFocusRequestedEventArgs* args) {
                int reason = 0;
                auto alive = self.lock();
                if (alive && args && SUCCEEDED(args->get_Reason(&reason))
                    && (*alive)->focus_left_page(reason))
                    args->put_Handled(TRUE);
                return S_OK;
            });
        EventToken focus_token {};
        if (SUCCEEDED(controller->add_MoveFocusRequested(leaving.get(), &focus_token))) {
            m_focus_token = focus_token;
            m_controller = std::move(controller);
        }
    }
    auto handler = ContentLoadingHandler::make(
        iid_content_loading_handler, [self](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
            if (auto alive = self.lock())
                (*alive)->committed();
            return S_OK;
        });
    EventToken token {};
    if (SUCCEEDED(webview->add_ContentLoading(handler.get(), &token))) {
        m_token = token;
        m_webview = std::move(webview);
    }
}

void SiteBarWindow::detach()
{
    if (m_webview && m_token)
        m_webview->remove_ContentLoading(*m_token);
    m_token.reset();
    m_webview.reset();
    if (m_controller && m_focus_token)
        m_controller->remove_MoveFocusRequested(*m_focus_token);
    m_focus_token.reset();
    m_controller.reset();
}

StopsOnShow SiteBarWindow::stops() const
{
    return StopsOnShow {}.with(FocusStop::SiteBar, m_button && IsWindowVisible(m_button));
}

bool SiteBarWindow::focus_left_page(int reason)
{
    // Only Tab and Shift+Tab; where the rule keeps the focus in the page, the runtime goes
    // round it.
    if (reason != move_focus_next && reason != move_focus_previous)
        return false;
    std::optional<FocusMove> const move = focus_travel(
        stops(), FocusStop::Page, reason == move_focus_next ? FocusKey::Tab : FocusKey::ShiftTab);
    if (!move || move->stop != FocusStop::SiteBar)
        return false;
    SetFocus(m_button);
    return true;
}

LRESULT CALLBACK SiteBarWindow::button_keys(HWND button, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* bar = reinterpret_cast<SiteBarWindow*>(GetWindowLongPtrW(button, GWLP_USERDATA));
    if (bar && message == WM_KEYDOWN) {
        bool const shift = GetKeyState(VK_SHIFT) < 0;
        std::optional<FocusKey> key;
        if (wparam == VK_TAB)
            key = shift ? FocusKey::ShiftTab : FocusKey::Tab;
        else if (wparam == VK_F6)
            key = shift ? FocusKey::ShiftF6 : FocusKey::F6;
        else if (wparam == VK_ESCAPE && !shift)
            key = FocusKey::Escape;
        if (key) {
            // Into the page where the rule says: its first element, its last, or the one it had.
            std::optional<FocusMove> const move = focus_travel(bar->stops(), FocusStop::SiteBar, *key);
            if (move && move->stop == FocusStop::Page && bar->m_controller)
                bar->m_controller->MoveFocus(move->entry == FocusEntry::First ? move_focus_next
                        : move->entry == FocusEntry::Last                     ? move_focus_previous
                                                                              : move_focus_programmatic);
            return 0;
        }
        if (wparam == VK_RETURN) {
            SendMessageW(button, BM_CLICK, 0, 0);
            return 0;
        }
    }
    return CallWindowProcW(button_procedure, button, message, wparam, lparam);
}

void SiteBarWindow::committed()
{
    if (!m_webview)
        return;
    // When its content starts loading, the runtime's Source is the new document's address.
    TaskMemString source;
    if (FAILED(m_webview->get_Source(source.put())))
        return;
    show(m_watch.committed(to_utf8(source.text())));
}

void SiteBarWindow::show(std::optional<SiteBar> const& bar)
{
    bool const was_shown = m_bar && IsWindowVisible(m_bar.get());
    if (bar) {
        if (!m_title_before) {
            int const length = GetWindowTextLengthW(m_setup.parent);
            std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
            title.resize(static_cast<std::size_t>(GetWindowTextW(m_setup.parent, title.data(), length + 1)));
            m_title_before = title;
        }
        SetWindowTextW(m_setup.parent, to_wide(site_bar_title(m_setup.program_name, *bar)).c_str());
        UiTexts const& texts = ui_texts(user_ui_language());
        std::wstring const host = to_wide(bar->host);
        bool const mirrored = m_bar && (GetWindowLongPtrW(m_bar.get(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
        m_text = to_wide(site_bar_notice(*bar, texts)) + L"  "
            + (mirrored ? isolate_start + host + isolate_end : host);
        if (m_bar) {
            // Its name for a screen reader: the sentence it shows.
            SetWindowTextW(m_bar.get(), m_text.c_str());
            ShowWindow(m_bar.get(), SW_SHOWNA);
            InvalidateRect(m_bar.get(), nullptr, TRUE);
            if (!was_shown)
                NotifyWinEvent(EVENT_SYSTEM_ALERT, m_bar.get(), OBJID_CLIENT, CHILDID_SELF);
        }
    } else {
        // The focus on the button goes back to the page rather than nowhere.
        if (m_controller && (SendMessageW(m_button, BM_GETSTATE, 0, 0) & BST_FOCUS))
            m_controller->MoveFocus(move_focus_programmatic);
        if (m_bar)
            ShowWindow(m_bar.get(), SW_HIDE);
        if (m_title_before)
            SetWindowTextW(m_setup.parent, std::exchange(m_title_before, std::nullopt)->c_str());
    }
    bool const shown = m_bar && IsWindowVisible(m_bar.get());
    if (shown != was_shown && m_setup.relayout)
        m_setup.relayout();
}

void SiteBarWindow::press_button()
{
    auto const& bar = m_watch.bar();
    if (!bar)
        return;
    switch (bar->button) {
    case SiteBarButton::ReturnToHostedSite:
        if (m_webview)
            m_webview->Navigate(to_wide(m_watch.return_url()).c_str());
        return;
    case SiteBarButton::CloseWindow:
        if (m_setup.close_window)
            m_setup.close_window();
        return;
    }
}

int SiteBarWindow::lay_out(RECT const& client)
{
    if (!m_bar || !IsWindowVisible(m_bar.get()))
        return 0;
    return lay_out_bar(m_bar.get(), m_button, client, dpi_for(m_setup.parent),
        { .height = bar_height,
            .padding = bar_padding,
            .button_width = button_width,
            .button_height = button_height });
}

LRESULT SiteBarWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_ERASEBKGND:
        fill_bar_background(window, reinterpret_cast<HDC>(wparam), m_background.get());
        return 1;
    case WM_PAINT:
        paint_bar_line(window, m_font.get(), m_text, bar_padding, button_width + 2 * bar_padding,
            dpi_for(m_setup.parent));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wparam) == button_id && HIWORD(wparam) == BN_CLICKED) {
            // From the message loop: closing the window takes this bar with it.
            std::weak_ptr<SiteBarWindow*> self = m_self;
            post_task([self] {
                if (auto alive = self.lock())
                    (*alive)->press_button();
            });
            return 0;
        }
        break;
    case WM_NCDESTROY:
        // The parent took the bar with it: nothing is left to destroy.
        clear_annotations(window);
        m_bar.release();
        m_button = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}
