#include "shell/win32/recovery_bar.h"

#include "shell/win32/accessible_annotation.h"
#include "shell/win32/bar_painting.h"
#include "shell/win32/dpi_awareness.h"
#include "shell/win32/owned_window.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <oleacc.h>

#include <utility>

namespace orbelwick::win32 {

namespace {

constexpr wchar_t const* bar_class = L"Orbelwick Recovery Bar";
constexpr int bar_height = 32;
constexpr int bar_padding = 8;
constexpr int button_width = 120;
constexpr int button_height = 24;
constexpr UINT_PTR button_id = 1;

}

RecoveryBarWindow::RecoveryBarWindow(Setup setup)
    : m_setup(std::move(setup))
    , m_background(CreateSolidBrush(bar_colour))
    , m_self(std::make_shared<RecoveryBarWindow*>(this))
{
    DWORD const layout = user_ui_language() == UiLanguage::Arabic ? WS_EX_LAYOUTRTL : 0;
    m_bar = WindowHandle(create_owned_child(this, bar_class, m_setup.parent, IDC_ARROW, layout));
    if (!m_bar)
        return;
    annotate(m_bar.get(), AccessibleProperty::Role, ROLE_SYSTEM_ALERT);
    m_font = message_font();
    m_button = create_bar_button(m_bar.get(), L"", button_id, m_font.get());
}

RecoveryBarWindow::~RecoveryBarWindow() { m_self.reset(); }

void RecoveryBarWindow::show(RecoveryBar const& bar)
{
    if (!m_bar)
        return;
    bool const was_shown = IsWindowVisible(m_bar.get());
    m_text = to_wide(bar.text);
    // Its name for a screen reader: the sentence it shows.
    SetWindowTextW(m_bar.get(), m_text.c_str());
    if (m_button)
        SetWindowTextW(m_button, to_wide(bar.button).c_str());
    ShowWindow(m_bar.get(), SW_SHOWNA);
    InvalidateRect(m_bar.get(), nullptr, TRUE);
    NotifyWinEvent(
        was_shown ? EVENT_OBJECT_NAMECHANGE : EVENT_SYSTEM_ALERT, m_bar.get(), OBJID_CLIENT, CHILDID_SELF);
    if (!was_shown && m_setup.relayout) {
        m_setup.relayout();
        repaint_parent();
    }
}

void RecoveryBarWindow::hide()
{
    if (!m_bar || !IsWindowVisible(m_bar.get()))
        return;
    ShowWindow(m_bar.get(), SW_HIDE);
    if (m_setup.relayout)
        m_setup.relayout();
    repaint_parent();
}

void RecoveryBarWindow::repaint_parent() const
{
    // What moved under the bar is drawn again at once, whatever the web view's own drawing does.
    RedrawWindow(m_setup.parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

int RecoveryBarWindow::lay_out(RECT const& client)
{
    if (!m_bar || !IsWindowVisible(m_bar.get()))
        return 0;
    return lay_out_bar(m_bar.get(), m_button, client, dpi_for(m_setup.parent),
        { .height = bar_height,
            .padding = bar_padding,
            .button_width = button_width,
            .button_height = button_height });
}

LRESULT RecoveryBarWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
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
            // From the message loop: what the press starts may take the bar away.
            std::weak_ptr<RecoveryBarWindow*> self = m_self;
            post_task([self] {
                if (auto alive = self.lock(); alive && (*alive)->m_setup.pressed)
                    (*alive)->m_setup.pressed();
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
