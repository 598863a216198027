// Owners for Win32 handles: each closes its handle exactly once, with the function that
// matches how it was made.
#pragma once

#include <windows.h>

#include <utility>

namespace orbelwick::win32 {

template<typename Handle, auto Close> class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle)
        : m_handle(handle)
    {
    }
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, Handle {}))
    {
    }
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_handle, Handle {}));
        return *this;
    }
    UniqueHandle(UniqueHandle const&) = delete;
    UniqueHandle& operator=(UniqueHandle const&) = delete;

    Handle get() const { return m_handle; }
    explicit operator bool() const { return m_handle != Handle {}; }
    Handle release() { return std::exchange(m_handle, Handle {}); }
    void reset(Handle handle = Handle {})
    {
        if (m_handle != Handle {})
            Close(m_handle);
        m_handle = handle;
    }

private:
    Handle m_handle {};
};

using WindowHandle = UniqueHandle<HWND, &DestroyWindow>;
using IconHandle = UniqueHandle<HICON, &DestroyIcon>;
using BitmapHandle = UniqueHandle<HBITMAP, &DeleteObject>;
using BrushHandle = UniqueHandle<HBRUSH, &DeleteObject>;
using FontHandle = UniqueHandle<HFONT, &DeleteObject>;
using RegionHandle = UniqueHandle<HRGN, &DeleteObject>;
using ModuleHandle = UniqueHandle<HMODULE, &FreeLibrary>;
using RegistryKey = UniqueHandle<HKEY, &RegCloseKey>;
// A kernel object handle (a file, an event); CreateFileW's INVALID_HANDLE_VALUE is kept as none.
using KernelHandle = UniqueHandle<HANDLE, &CloseHandle>;

// A screen device context from GetDC(nullptr).
class ScreenDc {
public:
    ScreenDc()
        : m_dc(GetDC(nullptr))
    {
    }
    ~ScreenDc()
    {
        if (m_dc)
            ReleaseDC(nullptr, m_dc);
    }
    ScreenDc(ScreenDc const&) = delete;
    ScreenDc& operator=(ScreenDc const&) = delete;

    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// A registered window class, unregistered when the owner goes.
class WindowClass {
public:
    WindowClass() = default;
    WindowClass(ATOM atom, HINSTANCE instance)
        : m_atom(atom)
        , m_instance(instance)
    {
    }
    ~WindowClass()
    {
        if (m_atom)
            UnregisterClassW(MAKEINTATOM(m_atom), m_instance);
    }
    WindowClass(WindowClass&& other) noexcept
        : m_atom(std::exchange(other.m_atom, ATOM {}))
        , m_instance(other.m_instance)
    {
    }
    WindowClass& operator=(WindowClass&&) = delete;
    WindowClass(WindowClass const&) = delete;
    WindowClass& operator=(WindowClass const&) = delete;

    ATOM atom() const { return m_atom; }

private:
    ATOM m_atom {};
    HINSTANCE m_instance {};
};

}
