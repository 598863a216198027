// Command group `event`: pages listen to named events and emit them to each other.
//
// The bus keeps the listeners of every web view; emitting hands one delivery per
// matching listener to the EventSink, which the backend implements by running the
// listener's handler in the listening web view.
#pragma once

#include "shell/bridge/call_pipeline.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

// One event for one listener.
struct EventDelivery {
    std::string window_label;
    std::string webview_label;
    // The bridge's id of the document that listens (empty when the backend did not pass it
    // on); the handler is run only in that document.
    std::string document_id;
    // The page's own handler id given to listen, and the listener id listen answered.
    std::uint32_t handler { 0 };
    std::uint32_t listener { 0 };
    std::string event;
    nlohmann::json payload;
};

class EventSink {
public:
    virtual ~EventSink() = default;
    // Called on the thread that emitted, never under the bus's lock.
    virtual void deliver(EventDelivery const& delivery) = 0;
};

// Event names: non-empty, ASCII letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

class EventBus {
public:
    // `sink` must outlive the bus.
    explicit EventBus(EventSink& sink);

    // Adds a listener of document `document_id` in the given web view; answers its id
    // (never 0).
    std::uint32_t listen(std::string_view event, std::string_view window_label,
        std::string_view webview_label, std::uint32_t handler, std::string_view document_id = {});
    // Removes listener `listener` of `event` if the given web view added it; other ids are
    // ignored, so a page cannot remove another web view's listeners.
    void unlisten(std::string_view event, std::uint32_t listener, std::string_view window_label,
        std::string_view webview_label);
    // Delivers to every listener of `event`.
    void emit(std::string_view event, nlohmann::json const& payload);
    // Delivers to the listeners of `event` whose window or web view is labelled `target`.
    void emit_to(std::string_view target, std::string_view event, nlohmann::json const& payload);
    // Drops every listener of a web view that has closed.
    void remove_webview(std::string_view window_label, std::string_view webview_label);
    // A new top-level document has committed in the web view: the listeners that earlier
    // documents added are dropped, so the new one never runs their handlers.
    void document_committed(std::string_view window_label, std::string_view webview_label);

    std::size_t listener_count() const;

private:
    struct Listener {
        std::string event;
        std::string window_label;
        std::string webview_label;
        std::string document_id;
        std::uint32_t handler;
    };
    enum class Reach {
        Everyone,
        Target,
    };
    void deliver(std::string_view event, nlohmann::json const& payload, Reach reach, std::string_view target);

    EventSink& m_sink;
    mutable std::mutex m_mutex;
    std::uint32_t m_next_id { 1 };
    std::map<std::uint32_t, Listener> m_listeners;
};

// Registers the four commands of `event`:
//   listen {event, handler} -> listener id; unlisten {event, eventId} -> null;
//   emit {event, payload?} -> null; emit_to {target, event, payload?} -> null.
// An invalid event name fails with "invalid event name <name>".
void register_event_commands(CommandRegistry& registry, std::shared_ptr<EventBus> bus);

}
