/*
 * Runs the event commands through a registry and a real bus, and looks at what the bus hands to
 * its sink. A listen call ties a handler number to the calling window, web view and document; emit
 * and emit_to then produce one delivery for each matching listener. The helper's label and
 * document parameters let one test play several pages on the same bus.
 */
#include "shell/commands/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbelwick {
namespace {

// Keeps a copy of each delivery in the order the bus made it, so a test can inspect them after the
// command has returned.
class RecordingSink : public EventSink {
public:
    void deliver(EventDelivery const& delivery) override { deliveries.push_back(delivery); }
    std::vector<EventDelivery> deliveries;
};

class EventCommandsTest : public ::testing::Test {
protected:
    // The handlers share this bus, so a test can also act on it directly, for instance to close a
    // web view. Each test gets a new fixture and starts with no listeners.
    void SetUp() override { register_event_commands(registry, bus); }

    // Calls as the page main with document doc-1 unless told otherwise. The command must be a
    // registered one, because the lookup result is dereferenced directly.
    Result<nlohmann::json> run(std::string_view command, nlohmann::json args,
        std::string_view window = "main", std::string_view webview = "main",
        std::string_view document = "doc-1")
    {
        PageCall const call { .command = "plugin:event|" + std::string(command),
            .args = std::move(args),
            .window_label = std::string(window),
            .webview_label = std::string(webview),
            .document_id = std::string(document) };
        std::vector<CommandGrant> const grants;
        return (*registry.find("event", command))(CommandInvocation { call, "event", command, grants });
    }

    // Declared before the bus, which is built from it and keeps delivering to it.
    RecordingSink sink;
    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>(sink);
    CommandRegistry registry;
};

TEST_F(EventCommandsTest, EmitReachesEveryListenerOfTheEvent)
{
    auto main_id = run("listen", { { "event", "ready" }, { "handler", 10 } });
    auto other_id = run("listen", { { "event", "ready" }, { "handler", 20 } }, "other", "other");
    // A listener for another event: it must not add a third delivery below.
    ASSERT_TRUE(run("listen", { { "event", "other-event" }, { "handler", 30 } }).has_value());
    ASSERT_TRUE(main_id.has_value() && other_id.has_value());
    EXPECT_NE(*main_id, *other_id);

    ASSERT_TRUE(run("emit", { { "event", "ready" }, { "payload", { { "n", 1 } } } }).has_value());
    ASSERT_EQ(sink.deliveries.size(), 2u);
    // Deliveries come in the order of registration, so index 0 is main's listener and index 1 the
    // other's.
    EXPECT_EQ(sink.deliveries[0].webview_label, "main");
    EXPECT_EQ(sink.deliveries[0].handler, 10u);
    // The id that listen answered is the one the delivery carries, which lets a page match the
    // two.
    EXPECT_EQ(sink.deliveries[0].listener, main_id->get<std::uint32_t>());
    EXPECT_EQ(sink.deliveries[0].payload, (nlohmann::json { { "n", 1 } }));
    EXPECT_EQ(sink.deliveries[1].webview_label, "other");
    EXPECT_EQ(sink.deliveries[1].handler, 20u);
}

TEST_F(EventCommandsTest, EmitToReachesOnlyTheTarget)
{
    ASSERT_TRUE(run("listen", { { "event", "ping" }, { "handler", 1 } }).has_value());
    ASSERT_TRUE(run("listen", { { "event", "ping" }, { "handler", 2 } }, "other", "other").has_value());
    ASSERT_TRUE(run("emit_to", { { "target", "other" }, { "event", "ping" } }).has_value());
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_EQ(sink.deliveries[0].handler, 2u);
    // An emit without a payload delivers JSON null and is not an error.
    EXPECT_TRUE(sink.deliveries[0].payload.is_null());
}

TEST_F(EventCommandsTest, UnlistenRemovesOnlyTheCallersOwnListener)
{
    auto id = run("listen", { { "event", "ping" }, { "handler", 1 } });
    ASSERT_TRUE(id.has_value());
    // Another web view cannot remove it, nor can the wrong event name.
    ASSERT_TRUE(run("unlisten", { { "event", "ping" }, { "eventId", *id } }, "other", "other").has_value());
    // An unlisten that matches nothing still succeeds, so the listener count is what shows that
    // the listener survived both attempts.
    ASSERT_TRUE(run("unlisten", { { "event", "pong" }, { "eventId", *id } }).has_value());
    EXPECT_EQ(bus->listener_count(), 1u);
    ASSERT_TRUE(run("unlisten", { { "event", "ping" }, { "eventId", *id } }).has_value());
    EXPECT_EQ(bus->listener_count(), 0u);
    ASSERT_TRUE(run("emit", { { "event", "ping" } }).has_value());
    EXPECT_TRUE(sink.deliveries.empty());
}

TEST_F(EventCommandsTest, ClosedWebviewsLoseTheirListeners)
{
    ASSERT_TRUE(run("listen", { { "event", "a" }, { "handler", 1 } }).has_value());
    ASSERT_TRUE(run("listen", { { "event", "a" }, { "handler", 2 } }, "other", "other").has_value());
    bus->remove_webview("other", "other");
    EXPECT_EQ(bus->listener_count(), 1u);
}

TEST_F(EventCommandsTest, ListenersBelongToTheirDocument)
{
    ASSERT_TRUE(run("listen", { { "event", "a" }, { "handler", 1 } }, "main", "main", "first").has_value());
    ASSERT_TRUE(
        run("listen", { { "event", "a" }, { "handler", 1 } }, "other", "other", "elsewhere").has_value());
    // The emitting call comes from document doc-1, yet the deliveries carry the ids first and
    // elsewhere: the document id is that of the listener, not of the emitter.
    ASSERT_TRUE(run("emit", { { "event", "a" } }).has_value());
    ASSERT_EQ(sink.deliveries.size(), 2u);
    EXPECT_EQ(sink.deliveries[0].document_id, "first");
    EXPECT_EQ(sink.deliveries[1].document_id, "elsewhere");

    // A new document in main: the first one's listeners are gone, the other view's stay.
    bus->document_committed("main", "main");
    EXPECT_EQ(bus->listener_count(), 1u);
    // The sink only accumulates; without this the two earlier deliveries would be counted again.
    sink.deliveries.clear();
    ASSERT_TRUE(run("emit", { { "event", "a" } }).has_value());
    ASSERT_EQ(sink.deliveries.size(), 1u);
    EXPECT_EQ(sink.deliveries[0].webview_label, "other");
}

TEST_F(EventCommandsTest, RejectsInvalidEventNames)
{
    // Dots, spaces, semicolons, the empty name and bytes outside ASCII are refused, while the
    // names accepted below show that colon, slash, hyphen and underscore may be used.
    for (std::string_view name : { "", "has space", "dots.not.allowed", "semi;colon", "\xC3\xA9" }) {
        auto answer = run("listen", { { "event", name }, { "handler", 1 } });
        ASSERT_FALSE(answer.has_value()) << name;
        EXPECT_EQ(answer.error().message, "invalid event name " + std::string(name));
    }
    for (std::string_view name : { "a", "app:ready", "window/resized", "x-y_z09" })
        EXPECT_TRUE(is_valid_event_name(name)) << name;
    // The event name is required, even when a payload is given.
    EXPECT_FALSE(run("emit", { { "payload", 1 } }).has_value());
}

}
}
