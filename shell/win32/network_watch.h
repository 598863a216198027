// What Windows says about the network, through its Network List Manager (INetworkListManager
// and its ConnectivityChanged events).
#pragma once

#include "shell/desktop/load_failure.h"
#include "shell/win32/webview2_com.h"

#include <ocidl.h>
#include <windows.h>

#include <functional>
#include <memory>

struct INetworkListManager;

namespace orbelwick::win32 {

// Whether an NLM_CONNECTIVITY value says that this computer is on a network: connected to a
// subnet, a local network or the internet, over IPv4 or IPv6 ("no traffic" is not connected).
NetworkState network_state_of(int connectivity);

// Whether the computer is on a network now; Available when Windows cannot tell.
NetworkState current_network_state();

// Calls `on_available` from the main thread's message loop whenever Windows reports the
// network connected again, once a burst of such reports has settled. Make it on the main
// thread (a COM apartment); it stops when destroyed. Where Windows cannot report changes it
// stays silent.
class NetworkChangeWatch {
public:
    explicit NetworkChangeWatch(std::function<void()> on_available);
    ~NetworkChangeWatch();
    NetworkChangeWatch(NetworkChangeWatch const&) = delete;
    NetworkChangeWatch& operator=(NetworkChangeWatch const&) = delete;

    // Whether Windows took the subscription.
    bool watching() const { return m_cookie != 0; }
    // A report of the network's state, as ConnectivityChanged gives it; made public so that a
    // test can stand in for Windows.
    void connectivity_changed(int connectivity);

private:
    class Sink;
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    std::function<void()> m_on_available;
    // A message-only window of the main thread: Windows may report on a thread of its own,
    // and the report is handed over through this window's queue.
    HWND m_window { nullptr };
    ComPtr<INetworkListManager> m_manager;
    ComPtr<IConnectionPoint> m_connection_point;
    ComPtr<Sink> m_sink;
    DWORD m_cookie { 0 };
};

}
