// The GTK shell's bridge scripts, run in JavaScriptCore (the engine WebKitGTK runs pages
// in) with stand-ins for the document and WebKit's message handler; and the messages that
// cross them.
#include "shell/bridge/bridge_script.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <memory>
#include <string>
#include <vector>

namespace orbelwick {
namespace {

constexpr char const* test_key = "0123456789abcdefghij";

// A page's global object with both halves of the bridge run in it, standing in for the
// page's world and the bridge's isolated one, which share the document: events on it reach
// the listeners of either. What the posting half posts to the message handler is collected
// in `posted`.
class BridgePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context = jsc_context_new();
        run(R"js(
            var window = globalThis;
            var posted = [];
            var crypto = { getRandomValues: function (a) { for (var i = 0; i < a.length; ++i) a[i] = 7 + i; return a; } };
            function EventTarget() { this.listeners = []; }
            EventTarget.prototype.addEventListener = function (type, f) { this.listeners.push([type, f]); };
            EventTarget.prototype.dispatchEvent = function (event) {
                this.listeners.forEach(function (l) { if (l[0] === event.type) l[1](event); });
                return !event.defaultPrevented;
            };
            var document = new EventTarget();
            function CustomEvent(type, init) {
                this.type = type;
                this.detail = init && init.detail !== undefined ? init.detail : null;
                this.cancelable = !!(init && init.cancelable);
                this.defaultPrevented = false;
            }
            CustomEvent.prototype.preventDefault = function () { if (this.cancelable) this.defaultPrevented = true; };
            window.webkit = { messageHandlers: { orbelwick: { postMessage: function (m) { posted.push(m); } } } };
        )js");
        run(bridge_posting_script(test_key, bounds()));
        run(bridge_script({}, BridgeTransport::WebKit, bounds()));
    }

    virtual BridgeBounds bounds() const { return shell_page_bounds; }

    void TearDown() override { g_object_unref(m_context); }

    std::string run(std::string const& script)
    {
        JSCValue* value = jsc_context_evaluate(m_context, script.c_str(), static_cast<gssize>(script.size()));
        if (JSCException* exception = jsc_context_get_exception(m_context)) {
            ADD_FAILURE() << jsc_exception_get_message(exception) << " in: " << script;
            jsc_context_clear_exception(m_context);
        }
        std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), g_free);
        g_object_unref(value);
        return text ? text.get() : "";
    }

    std::vector<BridgeMessage> posted()
    {
        std::vector<BridgeMessage> messages;
        int const count = std::stoi(run("posted.length"));
        for (int i = 0; i < count; ++i) {
            auto message = parse_bridge_message(run("posted[" + std::to_string(i) + "]"));
            EXPECT_TRUE(message.has_value()) << run("posted[" + std::to_string(i) + "]");
            if (message)
                messages.push_back(*message);
        }
        return messages;
    }

    JSCContext* m_context { nullptr };
};

TEST_F(BridgePage, InvokePostsTheCallWithTheKeyAndSettlesFromTheAnswer)
{
    run(R"js(
        var settled = [];
        window.__ORBELWICK__.invoke("plugin:window|title", { label: "main" })
            .then(function (v) { settled.push(["resolved", v]); }, function (e) { settled.push(["rejected", e]); });
        window.__ORBELWICK__.invoke("foo")
            .then(function (v) { settled.push(["resolved", v]); }, function (e) { settled.push(["rejected", e]); });
    )js");
    auto const messages = posted();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].command, "plugin:window|title");
    EXPECT_EQ(messages[0].args, (nlohmann::json { { "label", "main" } }));
    EXPECT_EQ(messages[0].invocation_key, test_key);
    EXPECT_EQ(messages[1].command, "foo");
    EXPECT_EQ(messages[1].args, nlohmann::json::object());
    EXPECT_NE(messages[0].call_id, messages[1].call_id);
    EXPECT_EQ(messages[0].document_id, messages[1].document_id);

    // Answered out of order; each settles its own promise.
    run(answer_script(
        messages[1].document_id, messages[1].call_id, CallAnswer::error("Command foo not found")));
    run(answer_script(messages[0].document_id, messages[0].call_id, CallAnswer::value("Orbelwick")));
    EXPECT_EQ(
        run("JSON.stringify(settled)"), R"([["rejected","Command foo not found"],["resolved","Orbelwick"]])");

    // A second answer for the same call changes nothing.
    run(answer_script(messages[0].document_id, messages[0].call_id, CallAnswer::value("again")));
    EXPECT_EQ(run("settled.length"), "2");
}

TEST_F(BridgePage, AnswersForAnotherDocumentOrUnknownCallsAreIgnored)
{
    run(R"js(
        var settled = 0;
        window.__ORBELWICK__.invoke("plugin:app|name").then(function () { settled++; }, function () { settled++; });
    )js");
    auto const messages = posted();
    ASSERT_EQ(messages.size(), 1u);
    run(answer_script("another-document", messages[0].call_id, CallAnswer::value(1)));
    run(answer_script(messages[0].document_id, messages[0].call_id + 1, CallAnswer::value(1)));
    EXPECT_EQ(run("settled"), "0");
}

TEST_F(BridgePage, PageScriptsCannotReplaceTheBridgeOrReadTheKey)
{
    run(R"js(
        var original = window.__ORBELWICK__;
        try { window.__ORBELWICK__ = { invoke: function () {} }; } catch (e) {}
        try { delete window.__ORBELWICK__; } catch (e) {}
        try { window.__ORBELWICK__.invoke = null; } catch (e) {}
    )js");
    EXPECT_EQ(run("window.__ORBELWICK__ === original && typeof window.__ORBELWICK__.invoke"), "function");
    EXPECT_EQ(run("Object.isFrozen(window.__ORBELWICK__)"), "true");
    // Nothing reachable from the bridge object holds the key.
    EXPECT_EQ(run("JSON.stringify(Object.getOwnPropertyNames(window.__ORBELWICK__).sort())"),
        R"(["answer","invoke","runCallback","transformCallback","unregisterCallback"])");
    EXPECT_EQ(run("window.__ORBELWICK__.invoke.toString().indexOf('" + std::string(test_key) + "')"), "-1");
    // An argument's toJSON runs page code while the call is written; it never sees the key.
    run(R"js(
        var seen = [];
        window.__ORBELWICK__.invoke("x", { toJSON: function () { seen.push(JSON.stringify(this)); return {}; } });
    )js");
    EXPECT_EQ(run("seen.join('').indexOf('" + std::string(test_key) + "')"), "-1");
    // A second run of the script (a second injection) keeps the first bridge.
    run(bridge_script({}, BridgeTransport::WebKit));
    EXPECT_EQ(run("window.__ORBELWICK__ === original"), "true");
}

TEST_F(BridgePage, ArgumentsThatCannotBeWrittenRejectWithoutPosting)
{
    run(R"js(
        var error = null;
        var cyclic = {}; cyclic.self = cyclic;
        window.__ORBELWICK__.invoke("x", cyclic).catch(function (e) { error = e instanceof TypeError; });
    )js");
    EXPECT_EQ(run("error"), "true");
    EXPECT_TRUE(posted().empty());
}

TEST_F(BridgePage, WhatThePageSendsDirectlyIsPostedWithTheDocumentsKeyOrNotAtAll)
{
    // What passes between the halves holds no key, and a page can read it.
    run(R"js(
        var seen = [];
        document.addEventListener("orbelwick-bridge-call", function (e) { seen.push(e.detail); });
        window.__ORBELWICK__.invoke("plugin:app|name", { a: 1 });
    )js");
    EXPECT_EQ(run("seen.length"), "1");
    EXPECT_EQ(run("seen[0].indexOf('" + std::string(test_key) + "')"), "-1");

    // A page that hands the posting half text of its own: a key it names is replaced, and
    // members the host does not read are left out.
    struct Case {
        char const* detail;
        bool posted;
    };
    Case const cases[] = {
        { R"js('{"cmd":"plugin:app|name","args":{"b":2},"key":"forged","doc":"d","id":5,"extra":1}')js",
            true },
        { R"js('{"key":"forged","cmd":"c","doc":"d","id":6}')js", true },
        { R"js('{"cmd":"c","doc":"d","id":7,"key":"forged","key":"again"}')js", true },
        { R"js('not json')js", false },
        { R"js('null')js", false },
        { R"js('[{"cmd":"c","doc":"d","id":8}]')js", false },
        { R"js('"text"')js", false },
        { R"js({ cmd: "c", doc: "d", id: 9 })js", false },
        { R"js(42)js", false },
        { R"js(undefined)js", false },
    };
    for (Case const& c : cases) {
        std::string const before = run("posted.length");
        std::string const taken
            = run("document.dispatchEvent(new CustomEvent('orbelwick-bridge-call', { detail: "
                + std::string(c.detail) + ", cancelable: true }))");
        EXPECT_EQ(taken, c.posted ? "true" : "false") << c.detail;
        EXPECT_EQ(std::stoi(run("posted.length")) - std::stoi(before), c.posted ? 1 : 0) << c.detail;
    }
    auto const messages = posted();
    ASSERT_EQ(messages.size(), 4u);
    for (auto const& message : messages)
        EXPECT_EQ(message.invocation_key, test_key);
    EXPECT_EQ(messages[1].args, (nlohmann::json { { "b", 2 } }));
    EXPECT_EQ(nlohmann::json::parse(run("posted[1]")).size(), 5u) << run("posted[1]");
}

TEST_F(BridgePage, CallsLongerThanTheHostReadsAreRefusedBeforePosting)
{
    run(R"js(
        var refused = [];
        function call(args) {
            window.__ORBELWICK__.invoke("x", args).catch(function (e) { refused.push(e instanceof RangeError); });
        }
        // Call ids from here on have two digits, as the bare call's.
        for (var i = 0; i < 10; ++i)
            call("");
    )js");
    // The posted text of a call whose argument is a string of `count` copies of `unit`
    // is the bare call's length plus the string's length in UTF-8.
    std::size_t const bare = std::stoul(run("posted[9].length"));
    struct Case {
        char const* unit;
        std::size_t bytes;
    };
    // ASCII, two and three bytes, a pair of surrogates (four bytes).
    Case const cases[] = { { "x", 1 }, { "\\u00e9", 2 }, { "\\u20ac", 3 }, { "\\ud83d\\ude00", 4 } };
    std::size_t expected_posts = 10;
    std::size_t expected_refusals = 0;
    for (Case const& c : cases) {
        std::size_t const count = (longest_bridge_message - bare) / c.bytes;
        std::string const repeat = "'" + std::string(c.unit) + "'.repeat(";
        run("call(" + repeat + std::to_string(count) + "));");
        run("call(" + repeat + std::to_string(count + 1) + "));");
        ++expected_posts;
        ++expected_refusals;
        EXPECT_EQ(run("posted.length"), std::to_string(expected_posts)) << c.unit;
        EXPECT_EQ(run("refused.length"), std::to_string(expected_refusals)) << c.unit;
    }
    EXPECT_EQ(run("refused.every(function (r) { return r; })"), "true");
    // What was posted is read by the host, the longest right at the bound.
    auto const messages = posted();
    EXPECT_EQ(messages.size(), expected_posts);

    // Text far beyond the bound, handed over by the page itself, is refused unread.
    EXPECT_EQ(run("document.dispatchEvent(new CustomEvent('orbelwick-bridge-call', { detail: "
                  "'{\"cmd\":\"x\",\"args\":\"'"
                  " + 'x'.repeat(3 * 1024 * 1024) + '\",\"doc\":\"d\",\"id\":1}', cancelable: true }))"),
        "false");
    EXPECT_EQ(run("posted.length"), std::to_string(expected_posts));
}

TEST_F(BridgePage, CallbacksRunFromTheShellAndOnceCallbacksRunOnce)
{
    run(R"js(
        var calls = [];
        var always = window.__ORBELWICK__.transformCallback(function (p) { calls.push(["always", p]); });
        var once = window.__ORBELWICK__.transformCallback(function (p) { calls.push(["once", p]); }, true);
    )js");
    int const always = std::stoi(run("always"));
    int const once = std::stoi(run("once"));
    for (int i = 0; i < 2; ++i) {
        run(callback_script(static_cast<std::uint32_t>(always), { { "event", "e" }, { "payload", i } }));
        run(callback_script(static_cast<std::uint32_t>(once), i));
    }
    EXPECT_EQ(run("JSON.stringify(calls)"),
        R"([["always",{"event":"e","payload":0}],["once",0],["always",{"event":"e","payload":1}]])");
}

TEST_F(BridgePage, CallbacksNamedForAnotherDocumentDoNotRun)
{
    run(R"js(
        var calls = [];
        var id = window.__ORBELWICK__.transformCallback(function (p) { calls.push(p); });
        window.__ORBELWICK__.invoke("plugin:app|name");
    )js");
    auto const messages = posted();
    ASSERT_EQ(messages.size(), 1u);
    std::uint32_t const id = static_cast<std::uint32_t>(std::stoi(run("id")));
    // Callback ids restart in every document: an earlier document's listener names this
    // one's id, but not its document.
    run(callback_script("an-earlier-document", id, "earlier"));
    run(callback_script(messages[0].document_id, id, "this one"));
    EXPECT_EQ(run("JSON.stringify(calls)"), R"(["this one"])");
}

TEST_F(BridgePage, AnswerPayloadsArriveIntactAndScriptsStayAscii)
{
    // Line and paragraph separators, quotes and backslashes stay inside the string
    // literal; invalid UTF-8 arrives as U+FFFD.
    std::string const tricky = "a\u2028b\u2029c\"\\'</script>\xff";
    run(R"js(
        var got = null;
        window.__ORBELWICK__.invoke("x").then(function (v) { got = v; });
    )js");
    auto const messages = posted();
    ASSERT_EQ(messages.size(), 1u);
    std::string const script = answer_script(messages[0].document_id, messages[0].call_id,
        CallAnswer::value({ { "text", tricky }, { "n", 1.5 }, { "list", { nullptr, true } } }));
    for (unsigned char c : script)
        EXPECT_LT(c, 0x80);
    run(script);
    EXPECT_EQ(run("JSON.stringify(got)"),
        "{\"list\":[null,true],\"n\":1.5,\"text\":\"a\u2028b\u2029c\\\"\\\\'</script>\uFFFD\"}");
}

// A document outside the app origin: both halves with that kind of document's bounds.
class OtherPage : public BridgePage {
protected:
    BridgeBounds bounds() const override { return other_page_bounds; }
};

TEST_F(OtherPage, CallsBeyondThoseInFlightAreRefusedAtOnceUntilAnAnswerSettlesOne)
{
    std::size_t const most = other_page_bounds.most_calls_in_flight;
    run(R"js(
        var refusals = [];
        function call(i) {
            window.__ORBELWICK__.invoke("plugin:app|name", i).catch(function (e) { refusals.push(e); });
        }
    )js");
    for (std::size_t i = 0; i < most + 3; ++i)
        run("call(" + std::to_string(i) + ")");
    // The ones beyond the bound are refused in the page, as the host would refuse them.
    EXPECT_EQ(run("posted.length"), std::to_string(most));
    EXPECT_EQ(run("refusals.length"), "3");
    EXPECT_EQ(
        run("refusals.every(function (e) { return e === 'Command plugin:app|name not allowed by ACL'; })"),
        "true");

    // Answering one call makes room for exactly one more, in both halves.
    auto const messages = posted();
    ASSERT_EQ(messages.size(), most);
    CallAnswer const refused = CallAnswer::error(not_allowed_message("plugin:app|name"));
    run(answer_script(messages[0].document_id, messages[0].call_id, refused));
    run(settled_script(messages[0].document_id, messages[0].call_id));
    run("call(100); call(101);");
    EXPECT_EQ(run("posted.length"), std::to_string(most + 1));
    EXPECT_EQ(run("refusals.length"), "5");
}

TEST_F(OtherPage, WhatThePageHandsOverDirectlyIsBoundedToo)
{
    std::size_t const most = other_page_bounds.most_calls_in_flight;
    auto const hand_over = [this](std::string const& detail) {
        return run("document.dispatchEvent(new CustomEvent('orbelwick-bridge-call', { detail: " + detail
            + ", cancelable: true }))");
    };
    auto const call = [](std::string const& doc, std::size_t id, std::size_t filler = 0) {
        return "'{\"cmd\":\"c\",\"doc\":\"" + doc + "\",\"id\":" + std::to_string(id)
            + ",\"args\":\"'+'x'.repeat(" + std::to_string(filler) + ")+'\"}'";
    };
    // The same call twice is one call in flight: the second is not posted.
    EXPECT_EQ(hand_over(call("d", 1)), "true");
    EXPECT_EQ(hand_over(call("d", 1)), "false");
    // A call longer than such a document may post, and a call whose id is no whole number.
    EXPECT_EQ(hand_over(call("d", 2, other_page_bounds.longest_message)), "false");
    EXPECT_EQ(hand_over("'{\"cmd\":\"c\",\"doc\":\"d\",\"id\":2.5}'"), "false");
    // Every document id the page makes up counts against the one bound.
    for (std::size_t i = 1; i < most; ++i)
        EXPECT_EQ(hand_over(call("made-up-" + std::to_string(i), i)), "true") << i;
    EXPECT_EQ(hand_over(call("one-more", 1)), "false");
    EXPECT_EQ(run("posted.length"), std::to_string(most));

    // Only the settling of a call that is in flight makes room.
    run(settled_script("never-posted", 9));
    EXPECT_EQ(hand_over(call("one-more", 1)), "false");
    run(settled_script("d", 1));
    EXPECT_EQ(hand_over(call("one-more", 1)), "true");
    // The key comes first, as the host reads it.
    EXPECT_EQ(run("posted[0].indexOf('{\"key\":\"" + std::string(test_key) + "\",')"), "0");
}

TEST(BridgeMessage, OnlyWellFormedCallsAreRead)
{
    auto const good
        = parse_bridge_message(R"({"cmd":"plugin:app|name","args":[1],"key":"k","doc":"d","id":3})");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->command, "plugin:app|name");
    EXPECT_EQ(good->args, nlohmann::json::array({ 1 }));
    EXPECT_EQ(good->invocation_key, "k");
    EXPECT_EQ(good->document_id, "d");
    EXPECT_EQ(good->call_id, 3u);

    // Missing args read as an empty object.
    auto const bare = parse_bridge_message(R"({"cmd":"c","key":"k","doc":"d","id":0})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->args, nlohmann::json::object());

    char const* const malformed[] = {
        "",
        "not json",
        "[]",
        "\"text\"",
        R"({"key":"k","doc":"d","id":1})",
        R"({"cmd":1,"key":"k","doc":"d","id":1})",
        R"({"cmd":"c","doc":"d","id":1})",
        R"({"cmd":"c","key":null,"doc":"d","id":1})",
        R"({"cmd":"c","key":"k","id":1})",
        R"({"cmd":"c","key":"k","doc":"d"})",
        R"({"cmd":"c","key":"k","doc":"d","id":-1})",
        R"({"cmd":"c","key":"k","doc":"d","id":1.5})",
        R"({"cmd":"c","key":"k","doc":"d","id":"1"})",
        "{\"cmd\":\"c\",\"key\":\"k\",\"doc\":\"d\",\"id\":1",
    };
    for (char const* text : malformed)
        EXPECT_FALSE(parse_bridge_message(text)) << text;
}

// The WebView2 form of the script, with a stand-in for window.chrome.webview: calls are
// posted to postMessage, answers come back as "message" events carrying the JSON that the
// shell posts with PostWebMessageAsJson.
class WebView2BridgePage : public ::testing::Test {
protected:
    void SetUp() override { m_context = jsc_context_new(); }
    void TearDown() override { g_object_unref(m_context); }

    void load(char const* top, char const* origin = "http://orbelwick.localhost")
    {
        run("var location = { origin: '" + std::string(origin) + "' };");
        run(std::string(R"js(
            var window = globalThis;
            var posted = [];
            var listeners = [];
            var crypto = { getRandomValues: function (a) { for (var i = 0; i < a.length; ++i) a[i] = 3 + i; return a; } };
            window.chrome = { webview: {
                postMessage: function (m) { posted.push(m); },
                addEventListener: function (type, f) { if (type === "message") listeners.push(f); },
            } };
            window.top = )js")
            + top + ";");
        run(bridge_script(test_key, BridgeTransport::WebView2));
    }

    // What the runtime does with a message posted as JSON: a "message" event whose data is
    // the parsed value.
    void deliver(std::string const& json)
    {
        run("(function (d) { listeners.forEach(function (f) { f({ data: d }); }); })(" + json + ");");
    }

    std::string run(std::string const& script)
    {
        JSCValue* value = jsc_context_evaluate(m_context, script.c_str(), static_cast<gssize>(script.size()));
        if (JSCException* exception = jsc_context_get_exception(m_context)) {
            ADD_FAILURE() << jsc_exception_get_message(exception) << " in: " << script;
            jsc_context_clear_exception(m_context);
        }
        std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), g_free);
        g_object_unref(value);
        return text ? text.get() : "";
    }

    JSCContext* m_context { nullptr };
};

TEST_F(WebView2BridgePage, CallsArePostedAndSettledByPostedAnswersAndCallbacks)
{
    load("window");
    run(R"js(
        var settled = [];
        var events = [];
        var handler = window.__ORBELWICK__.transformCallback(function (e) { events.push(e); });
        window.__ORBELWICK__.invoke("plugin:app|name")
            .then(function (v) { settled.push(["resolved", v]); }, function (e) { settled.push(["rejected", e]); });
        window.__ORBELWICK__.invoke("plugin:window|set_title", { title: "x" })
            .then(function (v) { settled.push(["resolved", v]); }, function (e) { settled.push(["rejected", e]); });
    )js");
    ASSERT_EQ(run("posted.length"), "2");
    auto const first = parse_bridge_message(run("posted[0]"));
    auto const second = parse_bridge_message(run("posted[1]"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->command, "plugin:app|name");
    EXPECT_EQ(first->invocation_key, test_key);
    EXPECT_EQ(second->args, (nlohmann::json { { "title", "x" } }));

    // Answers for another document or an unknown call change nothing.
    deliver(answer_message("another-document", first->call_id, CallAnswer::value(1)));
    deliver(answer_message(first->document_id, second->call_id + 7, CallAnswer::value(1)));
    EXPECT_EQ(run("settled.length"), "0");

    deliver(answer_message(second->document_id, second->call_id,
        CallAnswer::error("Command plugin:window|set_title not allowed by ACL")));
    deliver(answer_message(first->document_id, first->call_id, CallAnswer::value("Orbelwick")));
    EXPECT_EQ(run("JSON.stringify(settled)"),
        R"([["rejected","Command plugin:window|set_title not allowed by ACL"],["resolved","Orbelwick"]])");

    std::uint32_t const handler = static_cast<std::uint32_t>(std::stoi(run("handler")));
    deliver(callback_message(handler, { { "event", "e" } }));
    // A callback named for another document runs nowhere else; one named for this runs.
    deliver(callback_message("another-document", handler, { { "event", "stray" } }));
    deliver(callback_message(first->document_id, handler, { { "event", "f" } }));
    EXPECT_EQ(run("JSON.stringify(events)"), R"([{"event":"e"},{"event":"f"}])");
    // Messages that are not the shell's are ignored.
    deliver("null");
    deliver("\"text\"");
    deliver(R"({"kind":"other"})");
    EXPECT_EQ(run("settled.length + events.length"), "4");
}

TEST_F(WebView2BridgePage, OnlyTheShellsOwnPagesHaveNoBoundOnCallsInFlight)
{
    std::size_t const most = other_page_bounds.most_calls_in_flight;
    struct Case {
        char const* origin;
        std::size_t posted;
    };
    Case const cases[] = {
        { "http://orbelwick.localhost", most + 4 },
        { "https://orbelwick.localhost", most + 4 },
        { "https://attendance.example", most },
        { "http://orbelwick.localhost.example", most },
    };
    for (Case const& c : cases) {
        TearDown();
        SetUp();
        load("window", c.origin);
        run("var refused = []; for (var i = 0; i < " + std::to_string(most + 4)
            + "; ++i) window.__ORBELWICK__.invoke('plugin:app|name').catch(function (e) { refused.push(e); "
              "});");
        EXPECT_EQ(run("posted.length"), std::to_string(c.posted)) << c.origin;
        EXPECT_EQ(run("refused.length"), std::to_string(most + 4 - c.posted)) << c.origin;
    }
}

TEST_F(WebView2BridgePage, SubFramesGetNoBridge)
{
    load("{}");
    EXPECT_EQ(run("typeof window.__ORBELWICK__"), "undefined");
    EXPECT_EQ(run("listeners.length"), "0");
}

}
}
