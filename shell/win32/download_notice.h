// The download notice on Windows, as GTK's (shell/gtk/download_notice.h): a child window along
// the bottom of the web view's area (the web view's bounds end above it while it shows), one
// line per finished download in the user's language (download_notice_line()), an "Open folder"
// button for the newest saved file and a Close button, and the keys that reach it. It never
// takes the focus by itself; F6 from the page moves the focus to its first button and F6 in
// it back to the page, Tab and Shift+Tab go between its buttons, Escape closes it. A screen
// reader names it by its lines (its window text, which Active Accessibility's and UI
// Automation's proxies report as its name) and announces each new line (the window is a
// polite live region). It closes itself a while after its last line, never while it has the
// focus; closed, it is hidden and serves the next download.
#pragma once

#include "shell/desktop/download_notice_text.h"
#include "shell/desktop/focus_travel.h"
#include "shell/win32/handles.h"
#include "shell/win32/ui_timer.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orbelwick::win32 {

class DownloadNoticeWindow {
public:
    struct Setup {
        HWND parent;
        // The notice appeared or went: the web view's bounds are laid out again.
        std::function<void()> relayout;
        // Gives the keyboard back to the page (the controller's MoveFocus).
        std::function<void()> focus_page;
    };

    explicit DownloadNoticeWindow(Setup setup);
    ~DownloadNoticeWindow();
    DownloadNoticeWindow(DownloadNoticeWindow const&) = delete;
    DownloadNoticeWindow& operator=(DownloadNoticeWindow const&) = delete;

    // Adds a line about the file at `path` (showing the notice when it is hidden); `failure`,
    // for a failure, says why.
    void add_line(DownloadOutcome outcome, std::wstring const& path, std::optional<DownloadFailure> failure);

    // Places the notice along the bottom of `client` and returns its height (0 while hidden).
    int lay_out(RECT const& client);

    // A key the page did not take (AcceleratorKeyPressed): F6 moves the focus into the notice
    // while it shows. True when the key is the notice's; `repeated` keys do nothing more.
    bool take_page_key(UINT virtual_key, bool repeated);

    // A key message of the message loop for a window inside a notice: Tab, Shift+Tab, Enter,
    // Escape and F6 there are the notice's. True when the message was taken.
    static bool take_key_message(MSG const& message);

    // Messages of the notice's own window (see owned_window.h).
    LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

private:
    struct Line {
        std::wstring text;
        std::wstring path;
        DownloadOutcome outcome;
    };

    bool has_focus() const;
    // The stops this notice knows of: the page, and the notice while it shows.
    StopsOnShow stops() const;
    bool on_key(UINT virtual_key);
    void close();
    void open_folder() const;
    void lines_changed();
    void restart_timer();
    int height() const;

    Setup m_setup;
    WindowHandle m_notice;
    HWND m_open { nullptr };
    HWND m_close { nullptr };
    FontHandle m_font;
    BrushHandle m_background;
    std::wstring m_keys;
    std::vector<Line> m_lines;
    UiTimer m_timer;
    std::shared_ptr<DownloadNoticeWindow*> m_self;
};

}
