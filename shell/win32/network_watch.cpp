#include "shell/win32/network_watch.h"

#include <netlistmgr.h>
#include <ocidl.h>

#include <atomic>

namespace orbelwick::win32 {

namespace {

constexpr UINT connectivity_message = WM_APP + 1;
constexpr UINT_PTR settle_timer = 1;
// A network coming up is reported as several changes within a moment (addresses, then
// routes); the watch answers once, this long after the last of them.
constexpr UINT settle_time_ms = 300;
constexpr wchar_t const* watch_window_class = L"Orbelwick Network Watch";

constexpr int connected_bits = NLM_CONNECTIVITY_IPV4_SUBNET | NLM_CONNECTIVITY_IPV4_LOCALNETWORK
    | NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_SUBNET | NLM_CONNECTIVITY_IPV6_LOCALNETWORK
    | NLM_CONNECTIVITY_IPV6_INTERNET;

ComPtr<INetworkListManager> network_list_manager()
{
    ComPtr<INetworkListManager> manager;
    if (FAILED(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, IID_INetworkListManager,
            reinterpret_cast<void**>(manager.put()))))
        return {};
    return manager;
}

}

// The event sink Windows calls; it only forwards to the watch's window, from any thread.
class NetworkChangeWatch::Sink final : public ComObject<INetworkListManagerEvents> {
public:
    explicit Sink(HWND window)
        : ComObject(IID_INetworkListManagerEvents)
        , m_window(window)
    {
    }
    HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY connectivity) override
    {
        if (HWND const window = m_window.load())
            PostMessageW(window, connectivity_message, static_cast<WPARAM>(connectivity), 0);
        return S_OK;
    }
    void forget_window() { m_window.store(nullptr); }

private:
    std::atomic<HWND> m_window;
};

NetworkState network_state_of(int connectivity)
{
    return (connectivity & connected_bits) != 0 ? NetworkState::Available : NetworkState::Unavailable;
}

NetworkState current_network_state()
{
    auto const manager = network_list_manager();
    NLM_CONNECTIVITY connectivity {};
    if (!manager || FAILED(manager->GetConnectivity(&connectivity)))
        return NetworkState::Available;
    return network_state_of(connectivity);
}

NetworkChangeWatch::NetworkChangeWatch(std::function<void()> on_available)
    : m_on_available(std::move(on_available))
{
    static ATOM const window_class = [] {
        WNDCLASSEXW description {};
        description.cbSize = sizeof description;
        description.lpfnWndProc = window_procedure;
        description.hInstance = GetModuleHandleW(nullptr);
        description.lpszClassName = watch_window_class;
        return RegisterClassExW(&description);
    }();
    if (!window_class)
        return;
    m_window = CreateWindowExW(0, MAKEINTATOM(window_class), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    if (!m_window)
        return;
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    m_manager = network_list_manager();
    auto const points = m_manager.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
    if (!points
        || FAILED(points->FindConnectionPoint(IID_INetworkListManagerEvents, m_connection_point.put()))
        || !m_connection_point)
        return;
    m_sink = ComPtr<Sink>::adopt(new Sink(m_window));
    if (FAILED(m_connection_point->Advise(m_sink.get(), &m_cookie)))
        m_cookie = 0;
}

NetworkChangeWatch::~NetworkChangeWatch()
{
    if (m_cookie != 0)
        m_connection_point->Unadvise(m_cookie);
    if (m_sink)
        m_sink->forget_window();
    if (m_window) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

void NetworkChangeWatch::connectivity_changed(int connectivity)
{
    if (!m_window)
        return;
    switch (network_state_of(connectivity)) {
    case NetworkState::Available:
        SetTimer(m_window, settle_timer, settle_time_ms, nullptr);
        break;
    case NetworkState::Unavailable:
        KillTimer(m_window, settle_timer);
        break;
    }
}

LRESULT CALLBACK NetworkChangeWatch::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* const watch = reinterpret_cast<NetworkChangeWatch*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == connectivity_message) {
        if (watch)
            watch->connectivity_changed(static_cast<int>(wparam));
        return 0;
    }
    if (message == WM_TIMER && wparam == settle_timer) {
        KillTimer(window, settle_timer);
        try {
            // Last: the callback may destroy the watch.
            if (watch && watch->m_on_available)
                watch->m_on_available();
        } catch (...) {
        }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}
