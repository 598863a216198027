#include "shell/win32/download_notice.h"

#include "shell/desktop/ui_text.h"
#include "shell/win32/accessible_annotation.h"
#include "shell/win32/bar_painting.h"
#include "shell/win32/dpi_awareness.h"
#include "shell/win32/module_path.h"
#include "shell/win32/owned_window.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/user_language.h"
#include "shell/win32/webview2_com.h"
#include "shell/win32/wide_text.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

namespace orbelwick::win32 {

namespace {

constexpr wchar_t const* notice_class = L"Orbelwick Download Notice";
// As long as GTK's notice stays after its last line.
constexpr std::chrono::seconds notice_lifetime { 20 };
// Lines kept on show; beyond them the oldest saved line goes first, a failure last.
constexpr std::size_t most_lines = 5;
constexpr int padding = 8;
constexpr int line_height = 20;
constexpr int button_width = 120;
constexpr int button_height = 24;
constexpr UINT_PTR open_id = 1;
constexpr UINT_PTR close_id = 2;
// The keys line, dimmer, still 7:1 on the notice's colour.
constexpr COLORREF keys_colour = RGB(0x47, 0x55, 0x69);

bool is_held(int virtual_key) { return GetKeyState(virtual_key) < 0; }

bool other_modifiers_held()
{
    return is_held(VK_CONTROL) || is_held(VK_MENU) || is_held(VK_LWIN) || is_held(VK_RWIN);
}

}

DownloadNoticeWindow::DownloadNoticeWindow(Setup setup)
    : m_setup(std::move(setup))
    , m_background(CreateSolidBrush(bar_colour))
    , m_self(std::make_shared<DownloadNoticeWindow*>(this))
{
    UiLanguage const language = user_ui_language();
    DWORD const layout = language == UiLanguage::Arabic ? WS_EX_LAYOUTRTL : 0;
    m_notice = WindowHandle(create_owned_child(this, notice_class, m_setup.parent, IDC_ARROW, layout));
    if (!m_notice)
        return;
    UiTexts const& texts = ui_texts(language);
    m_keys = to_wide(texts.notice_keys);
    m_font = message_font();
    m_open = create_bar_button(
        m_notice.get(), to_wide(windows_mnemonic(texts.open_folder)), open_id, m_font.get());
    m_close
        = create_bar_button(m_notice.get(), to_wide(windows_mnemonic(texts.close)), close_id, m_font.get());
    // A polite live region: each new line is read once the user's speech allows.
    annotate(m_notice.get(), AccessibleProperty::LiveSetting, live_setting_polite);
}

DownloadNoticeWindow::~DownloadNoticeWindow()
{
    m_timer.stop();
    m_self.reset();
}

void DownloadNoticeWindow::add_line(
    DownloadOutcome outcome, std::wstring const& path, std::optional<DownloadFailure> failure)
{
    if (!m_notice)
        return;
    UiTexts const& texts = ui_texts(user_ui_language());
    std::string const name = to_utf8(file_name_of(path));
    m_lines.push_back(Line {
        .text = to_wide(download_notice_line(texts, outcome, name, failure)),
        .path = path,
        .outcome = outcome,
    });
    if (m_lines.size() > most_lines) {
        auto const saved = std::find_if(m_lines.begin(), m_lines.end(),
            [](Line const& line) { return line.outcome == DownloadOutcome::Saved; });
        m_lines.erase(saved != m_lines.end() ? saved : m_lines.begin());
    }
    bool const was_shown = IsWindowVisible(m_notice.get());
    lines_changed();
    restart_timer();
    if (!was_shown)
        ShowWindow(m_notice.get(), SW_SHOWNA);
    // Shown, or one line more: the web view makes room for it.
    if (m_setup.relayout)
        m_setup.relayout();
    // Read out once: the live region changed (its name is the lines).
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, m_notice.get(), OBJID_CLIENT, CHILDID_SELF);
}

void DownloadNoticeWindow::lines_changed()
{
    std::wstring text;
    bool any_saved = false;
    for (Line const& line : m_lines) {
        if (!text.empty())
            text += L"\n";
        text += line.text;
        any_saved = any_saved || line.outcome == DownloadOutcome::Saved;
    }
    // The window's text is its accessible name.
    SetWindowTextW(m_notice.get(), text.c_str());
    if (m_open) {
        if (!any_saved && GetFocus() == m_open && m_close)
            SetFocus(m_close);
        ShowWindow(m_open, any_saved ? SW_SHOWNA : SW_HIDE);
    }
    InvalidateRect(m_notice.get(), nullptr, TRUE);
}

void DownloadNoticeWindow::restart_timer()
{
    std::weak_ptr<DownloadNoticeWindow*> self = m_self;
    m_timer.start(notice_lifetime, [self] {
        auto alive = self.lock();
        if (!alive)
            return;
        // Someone is reading it: it stays, and is looked at again later.
        if ((*alive)->has_focus())
            (*alive)->restart_timer();
        else
            (*alive)->close();
    });
}

bool DownloadNoticeWindow::has_focus() const
{
    HWND const focus = GetFocus();
    return m_notice && focus && (focus == m_notice.get() || IsChild(m_notice.get(), focus));
}

void DownloadNoticeWindow::close()
{
    if (!m_notice)
        return;
    bool const had_focus = has_focus();
    m_timer.stop();
    ShowWindow(m_notice.get(), SW_HIDE);
    m_lines.clear();
    lines_changed();
    if (m_setup.relayout)
        m_setup.relayout();
    if (had_focus && m_setup.focus_page)
        m_setup.focus_page();
}

void DownloadNoticeWindow::open_folder() const
{
    // The newest saved file, selected in its folder; the Downloads folder itself when that
    // file is gone.
    auto const saved = std::find_if(m_lines.rbegin(), m_lines.rend(),
        [](Line const& line) { return line.outcome == DownloadOutcome::Saved; });
    if (saved == m_lines.rend())
        return;
    std::wstring const& file = saved->path;
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::wstring const folder = file.substr(0, file.find_last_of(L"\\/"));
        ShellExecuteW(m_setup.parent, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    // Documented: with no items given, the item itself is selected in its opened folder.
    if (PIDLIST_ABSOLUTE const item = ILCreateFromPathW(file.c_str())) {
        SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        ILFree(item);
    }
}

int DownloadNoticeWindow::height() const
{
    if (!m_notice)
        return 0;
    UINT const dpi = dpi_for(m_setup.parent);
    int const rows = static_cast<int>(m_lines.size()) + 1;
    int const logical = std::max(rows * line_height, button_height) + 2 * padding;
    return to_physical(logical, dpi);
}

int DownloadNoticeWindow::lay_out(RECT const& client)
{
    if (!m_notice || !IsWindowVisible(m_notice.get()))
        return 0;
    UINT const dpi = dpi_for(m_setup.parent);
    int const tall = std::min(height(), static_cast<int>(client.bottom - client.top));
    int const width = client.right - client.left;
    SetWindowPos(m_notice.get(), HWND_TOP, client.left, client.bottom - tall, width, tall, SWP_NOACTIVATE);
    int const button = to_physical(button_width, dpi);
    int const button_tall = to_physical(button_height, dpi);
    int const gap = to_physical(padding, dpi);
    // Along the end of the notice (the left in a mirrored, Arabic one): Open folder, Close.
    if (m_close)
        SetWindowPos(
            m_close, nullptr, width - gap - button, gap, button, button_tall, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_open)
        SetWindowPos(m_open, nullptr, width - 2 * (gap + button), gap, button, button_tall,
            SWP_NOZORDER | SWP_NOACTIVATE);
    return tall;
}

StopsOnShow DownloadNoticeWindow::stops() const
{
    return StopsOnShow {}.with(FocusStop::DownloadNotice, m_notice && IsWindowVisible(m_notice.get()));
}

bool DownloadNoticeWindow::take_page_key(UINT virtual_key, bool repeated)
{
    if (virtual_key != VK_F6 || other_modifiers_held())
        return false;
    std::optional<FocusMove> const move = focus_travel(
        stops(), FocusStop::Page, GetKeyState(VK_SHIFT) < 0 ? FocusKey::ShiftF6 : FocusKey::F6);
    if (!move || move->stop != FocusStop::DownloadNotice)
        return false;
    if (repeated)
        return true;
    // From the message loop, once the runtime is done with its event.
    std::weak_ptr<DownloadNoticeWindow*> self = m_self;
    post_task([self] {
        auto alive = self.lock();
        if (!alive || !(*alive)->m_notice || !IsWindowVisible((*alive)->m_notice.get()))
            return;
        HWND const open = (*alive)->m_open;
        SetFocus(open && IsWindowVisible(open) ? open : (*alive)->m_close);
    });
    return true;
}

bool DownloadNoticeWindow::take_key_message(MSG const& message)
{
    if (message.message != WM_KEYDOWN)
        return false;
    for (HWND window = message.hwnd; window; window = GetParent(window)) {
        wchar_t name[64] {};
        if (GetClassNameW(window, name, 64) == 0 || std::wstring_view(name) != notice_class)
            continue;
        auto* notice = reinterpret_cast<DownloadNoticeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        return notice && IsWindowVisible(window) && notice->on_key(static_cast<UINT>(message.wParam));
    }
    return false;
}

bool DownloadNoticeWindow::on_key(UINT virtual_key)
{
    if (other_modifiers_held())
        return false;
    bool const shift = GetKeyState(VK_SHIFT) < 0;
    switch (virtual_key) {
    case VK_F6:
    case VK_ESCAPE: {
        std::optional<FocusMove> const move = focus_travel(stops(), FocusStop::DownloadNotice,
            virtual_key == VK_ESCAPE ? FocusKey::Escape
                : shift              ? FocusKey::ShiftF6
                                     : FocusKey::F6);
        if (!move)
            return false;
        // Closing gives the focus back to the page itself.
        if (move->close_left)
            close();
        else if (move->stop == FocusStop::Page && m_setup.focus_page)
            m_setup.focus_page();
        return true;
    }
    case VK_TAB: {
        // Outside the Tab cycle (focus_travel() leaves Tab to the notice):
        // between the buttons on show, round and round; with two of them (Close is always
        // there) Tab and Shift+Tab both go to the other one.
        bool const both = m_open && IsWindowVisible(m_open);
        if (m_close)
            SetFocus(both && GetFocus() != m_open ? m_open : m_close);
        return true;
    }
    case VK_RETURN:
        if (HWND const focus = GetFocus(); focus == m_open || focus == m_close) {
            SendMessageW(focus, BM_CLICK, 0, 0);
            return true;
        }
        return false;
    default:
        return false;
    }
}

LRESULT DownloadNoticeWindow::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_ERASEBKGND:
        fill_bar_background(window, reinterpret_cast<HDC>(wparam), m_background.get());
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint {};
        HDC const dc = BeginPaint(window, &paint);
        RECT client {};
        GetClientRect(window, &client);
        UINT const dpi = dpi_for(m_setup.parent);
        int const gap = to_physical(padding, dpi);
        int const row = to_physical(line_height, dpi);
        RECT area { client.left + gap, client.top + gap,
            client.right - 2 * (gap + to_physical(button_width, dpi)), client.top + gap + row };
        for (Line const& line : m_lines) {
            draw_bar_text(window, dc, m_font.get(), line.text, area, bar_text_colour);
            OffsetRect(&area, 0, row);
        }
        draw_bar_text(window, dc, m_font.get(), m_keys, area, keys_colour);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED && (LOWORD(wparam) == open_id || LOWORD(wparam) == close_id)) {
            bool const open = LOWORD(wparam) == open_id;
            // From the message loop: the click's own messages are done by then.
            std::weak_ptr<DownloadNoticeWindow*> self = m_self;
            post_task([self, open] {
                auto alive = self.lock();
                if (!alive)
                    return;
                if (open)
                    (*alive)->open_folder();
                else
                    (*alive)->close();
            });
            return 0;
        }
        break;
    case WM_NCDESTROY:
        clear_annotations(window);
        // The parent took the notice with it: nothing is left to destroy.
        m_notice.release();
        m_open = m_close = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}
