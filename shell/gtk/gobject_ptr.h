// An owning reference to a GObject (or any type with a matching unref function).
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace orbelwick {

// Holds one reference; releases it with g_object_unref when destroyed or reset.
// adopt() takes over a reference the caller already owns (the "transfer full" results of
// GTK and WebKit constructors); retain() adds a reference of its own.
template<typename T> class GObjectPtr {
public:
    GObjectPtr() = default;
    GObjectPtr(GObjectPtr const& other)
        : m_ptr(other.m_ptr)
    {
        if (m_ptr)
            g_object_ref(m_ptr);
    }
    GObjectPtr(GObjectPtr&& other) noexcept
        : m_ptr(std::exchange(other.m_ptr, nullptr))
    {
    }
    GObjectPtr& operator=(GObjectPtr other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }
    ~GObjectPtr() { reset(); }

    static GObjectPtr adopt(T* ptr)
    {
        GObjectPtr result;
        result.m_ptr = ptr;
        return result;
    }
    static GObjectPtr retain(T* ptr)
    {
        if (ptr)
            g_object_ref(ptr);
        return adopt(ptr);
    }

    void reset()
    {
        if (auto* old = std::exchange(m_ptr, nullptr))
            g_object_unref(old);
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr { nullptr };
};

// Owns memory returned by GLib with "transfer full" that is released with g_free.
struct GFreeDeleter {
    void operator()(void* ptr) const { g_free(ptr); }
};

// Owns a value of a GLib type that is released with a function of its own:
// GOwned<GMainLoop, g_main_loop_unref>, GOwned<GError, g_error_free>.
template<auto release> struct GReleaser {
    template<typename T> void operator()(T* ptr) const { release(ptr); }
};
template<typename T, auto release> using GOwned = std::unique_ptr<T, GReleaser<release>>;

}
