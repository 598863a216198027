// Small COM helpers for the WebView2 layer: an owning interface pointer, a task-memory
// string, and callback objects made from C++ functions.
#pragma once

#include <objbase.h>
#include <unknwn.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace orbelwick::win32 {

// Owns one reference to a COM object.
template<typename Interface> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) { }
    // Takes a new reference.
    static ComPtr retain(Interface* object)
    {
        if (object)
            object->AddRef();
        return ComPtr(object);
    }
    // Takes over a reference the caller already holds.
    static ComPtr adopt(Interface* object) { return ComPtr(object); }
    ~ComPtr() { reset(); }
    ComPtr(ComPtr const& other)
        : m_object(other.m_object)
    {
        if (m_object)
            m_object->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    Interface* get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // For out-parameters: releases what is held first.
    Interface** put()
    {
        reset();
        return &m_object;
    }
    void reset()
    {
        if (auto* object = std::exchange(m_object, nullptr))
            object->Release();
    }

    // QueryInterface for `iid`; empty when the object does not have it.
    template<typename Other> ComPtr<Other> query(GUID const& iid) const
    {
        Other* other = nullptr;
        if (!m_object || FAILED(m_object->QueryInterface(iid, reinterpret_cast<void**>(&other))))
            return {};
        return ComPtr<Other>::adopt(other);
    }

private:
    explicit ComPtr(Interface* object)
        : m_object(object)
    {
    }
    Interface* m_object { nullptr };
};

// A string the callee allocated with CoTaskMemAlloc (LPWSTR out-parameters).
class TaskMemString {
public:
    TaskMemString() = default;
    ~TaskMemString() { CoTaskMemFree(m_text); }
    TaskMemString(TaskMemString const&) = delete;
    TaskMemString& operator=(TaskMemString const&) = delete;

    LPWSTR* put()
    {
        CoTaskMemFree(std::exchange(m_text, nullptr));
        return &m_text;
    }
    std::wstring text() const { return m_text ? std::wstring(m_text) : std::wstring(); }
    // The runtime's own text, read in place (null when none came).
    wchar_t const* get() const { return m_text; }
    explicit operator bool() const { return m_text != nullptr; }

private:
    LPWSTR m_text { nullptr };
};

// A copy of `text` in CoTaskMemAlloc memory, for LPWSTR out-parameters; null on failure.
inline LPWSTR task_mem_copy(std::wstring const& text)
{
    std::size_t const bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (copy)
        std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    return copy;
}

// Reference counting and QueryInterface for one interface of ours.
template<typename Interface> class ComObject : public Interface {
public:
    explicit ComObject(GUID const& iid)
        : m_iid(iid)
    {
    }
    virtual ~ComObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, m_iid)) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG const left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    GUID m_iid;
    std::atomic<ULONG> m_references { 1 };
};

// A completion or event handler whose Invoke calls a C++ function. The function must not
// throw; whatever it returns goes back to the runtime.
template<typename Interface, typename... Arguments> class Callback final : public ComObject<Interface> {
public:
    using Function = std::function<HRESULT(Arguments...)>;

    // Made with one reference, which the returned pointer holds. The function object is made
    // in place, with no temporary to move from and destroy at every call.
    template<typename Callable> static ComPtr<Interface> make(GUID const& iid, Callable&& function)
    {
        return ComPtr<Interface>::adopt(new Callback(iid, std::forward<Callable>(function)));
    }

    HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override
    {
        try {
            return m_function ? m_function(arguments...) : S_OK;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

private:
    template<typename Callable>
    Callback(GUID const& iid, Callable&& function)
        : ComObject<Interface>(iid)
        , m_function(std::forward<Callable>(function))
    {
    }
    Function m_function;
};

}
