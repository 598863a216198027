#include "shell/win32/bar_painting.h"

#include "shell/win32/dpi_awareness.h"

namespace orbelwick::win32 {

FontHandle message_font()
{
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return FontHandle();
    return FontHandle(CreateFontIndirectW(&metrics.lfMessageFont));
}

HWND create_bar_button(HWND bar, std::wstring const& label, UINT_PTR id, HFONT font)
{
    HWND const button
        = CreateWindowExW(0, L"BUTTON", label.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
            0, 0, 0, bar, reinterpret_cast<HMENU>(id), GetModuleHandleW(nullptr), nullptr);
    if (button && font)
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return button;
}

void fill_bar_background(HWND window, HDC dc, HBRUSH brush)
{
    RECT client {};
    GetClientRect(window, &client);
    FillRect(dc, &client, brush);
}

void draw_bar_text(HWND window, HDC dc, HFONT font, std::wstring const& text, RECT area, COLORREF colour)
{
    HGDIOBJ const old_font = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL)
        format |= DT_RTLREADING;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
    if (old_font)
        SelectObject(dc, old_font);
}

void paint_bar_line(HWND window, HFONT font, std::wstring const& text, int start, int end, UINT dpi)
{
    PAINTSTRUCT paint {};
    HDC const dc = BeginPaint(window, &paint);
    RECT area {};
    GetClientRect(window, &area);
    area.left += to_physical(start, dpi);
    area.right -= to_physical(end, dpi);
    draw_bar_text(window, dc, font, text, area, bar_text_colour);
    EndPaint(window, &paint);
}

int lay_out_bar(HWND bar, HWND button, RECT const& client, UINT dpi, BarShape shape)
{
    int const height = to_physical(shape.height, dpi);
    int const width = client.right - client.left;
    SetWindowPos(bar, HWND_TOP, client.left, client.top, width, height, SWP_NOACTIVATE);
    if (button) {
        int const button_width = to_physical(shape.button_width, dpi);
        int const button_height = to_physical(shape.button_height, dpi);
        // In a mirrored (Arabic) bar the same place is on the left.
        SetWindowPos(button, nullptr, width - button_width - to_physical(shape.padding, dpi),
            (height - button_height) / 2, button_width, button_height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return height;
}

}
