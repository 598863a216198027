// What the program's own bars around the page (the site bar above it, the download notice
// below it) share: the system's message font, their push buttons and the way their text is
// drawn, right to left in a mirrored (Arabic) bar.
#pragma once

#include "shell/win32/handles.h"

#include <windows.h>

#include <string>

namespace orbelwick::win32 {

// The bars' colours: a pale slate with the start page's dark ink on it.
inline constexpr COLORREF bar_colour = RGB(0xF1, 0xF5, 0xF9);
inline constexpr COLORREF bar_text_colour = RGB(0x0F, 0x17, 0x2A);

// The font of the system's message boxes, which the user's settings size; empty when the
// system does not say.
FontHandle message_font();

// A push button of `bar` labelled `label` (with "&" before its key letter, if any) that
// answers WM_COMMAND with `id`, in `font` when there is one; null when it cannot be made.
HWND create_bar_button(HWND bar, std::wstring const& label, UINT_PTR id, HFONT font);

// Fills `window`'s client area with `brush` (the bar's WM_ERASEBKGND).
void fill_bar_background(HWND window, HDC dc, HBRUSH brush);

// Draws one line of `text` into `area` of `window`'s device context in `font` (when there is
// one) and `colour`: vertically centred, ellipsis at its end, "&" as it is, and read right to
// left when the window is mirrored.
void draw_bar_text(HWND window, HDC dc, HFONT font, std::wstring const& text, RECT area, COLORREF colour);

// Paints a bar's one line (its WM_PAINT): `text` in the bars' ink, from `start` logical pixels
// after the bar's start to `end` before its end, at `dpi`.
void paint_bar_line(HWND window, HFONT font, std::wstring const& text, int start, int end, UINT dpi);

// A bar's row, in logical pixels: its height, the room at its ends, and its push button's size.
struct BarShape {
    int height;
    int padding;
    int button_width;
    int button_height;
};

// Places `bar` along the top of `client` at `dpi`, its `button` at its end (on the left in a
// mirrored bar), and returns the bar's height.
int lay_out_bar(HWND bar, HWND button, RECT const& client, UINT dpi, BarShape shape);

}
