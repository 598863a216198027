// Child windows of the program's own drawing (the site bar, the progress bar): each window
// hands its messages to the object that made it, given as the creation parameter.
#pragma once

#include <windows.h>

namespace orbelwick::win32 {

// The window procedure of windows owned by an `Owner`, which answers
// `LRESULT handle(HWND, UINT, WPARAM, LPARAM)`; messages before WM_NCCREATE and after
// WM_NCDESTROY go to DefWindowProcW.
template<typename Owner>
LRESULT CALLBACK owned_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto const* creation = reinterpret_cast<CREATESTRUCTW const*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    LRESULT const result = owner ? owner->handle(window, message, wparam, lparam)
                                 : DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return result;
}

// Registers the class `name` of `Owner`'s windows once per process; false when it cannot be.
template<typename Owner> bool register_owned_class(wchar_t const* name, LPCWSTR cursor)
{
    static ATOM const atom = [name, cursor] {
        WNDCLASSEXW description {};
        description.cbSize = sizeof description;
        description.lpfnWndProc = owned_window_procedure<Owner>;
        description.hInstance = GetModuleHandleW(nullptr);
        description.hCursor = LoadCursorW(nullptr, cursor);
        description.lpszClassName = name;
        return RegisterClassExW(&description);
    }();
    return atom != 0;
}

// A hidden child window of `parent` in the class `name`, owned by `owner`, with the pointer
// `cursor` over it.
template<typename Owner>
HWND create_owned_child(
    Owner* owner, wchar_t const* name, HWND parent, LPCWSTR cursor, DWORD extended_style = 0)
{
    if (!register_owned_class<Owner>(name, cursor))
        return nullptr;
    return CreateWindowExW(extended_style, name, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent, nullptr,
        GetModuleHandleW(nullptr), owner);
}

}
