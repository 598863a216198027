// What the operating system says about the network, through GIO's network monitor (netlink,
// NetworkManager or the desktop portal, whichever GIO picks).
#pragma once

#include "shell/desktop/load_failure.h"

#include <gio/gio.h>

#include <functional>

namespace orbelwick {

// Whether the system has a network now.
NetworkState current_network_state();

// Calls `on_available` on the main thread whenever the system reports a change of network
// with the network available, once a burst of such reports has settled. Stops when destroyed.
class NetworkWatch {
public:
    explicit NetworkWatch(std::function<void()> on_available);
    ~NetworkWatch();
    NetworkWatch(NetworkWatch const&) = delete;
    NetworkWatch& operator=(NetworkWatch const&) = delete;

private:
    static void on_network_changed(GNetworkMonitor* monitor, gboolean available, gpointer self);
    static gboolean on_settled(gpointer self);

    std::function<void()> m_on_available;
    GNetworkMonitor* m_monitor { nullptr };
    gulong m_handler { 0 };
    guint m_settle_source { 0 };
};

}
