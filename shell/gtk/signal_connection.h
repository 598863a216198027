// A signal handler connected for as long as its owner lives.
#pragma once

#include <glib-object.h>

namespace orbelwick {

// Connects `callback` to `signal` of `instance` and disconnects it when destroyed, unless
// the instance has gone first (it is watched through a weak pointer). Neither copied nor
// moved: the weak pointer refers to this object's own member.
class SignalConnection {
public:
    // `flags` G_CONNECT_AFTER runs the handler after the signal's default handler.
    SignalConnection(gpointer instance, char const* signal, GCallback callback, gpointer data,
        GConnectFlags flags = GConnectFlags {})
        : m_instance(G_OBJECT(instance))
        , m_handler(g_signal_connect_data(instance, signal, callback, data, nullptr, flags))
    {
        g_object_add_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&m_instance));
    }
    ~SignalConnection()
    {
        if (!m_instance)
            return;
        g_signal_handler_disconnect(m_instance, m_handler);
        g_object_remove_weak_pointer(m_instance, reinterpret_cast<gpointer*>(&m_instance));
    }
    SignalConnection(SignalConnection const&) = delete;
    SignalConnection& operator=(SignalConnection const&) = delete;

private:
    GObject* m_instance;
    gulong m_handler;
};

}
