#include "shell/bridge/bridge_script.h"

#include "content/app_origin.h"
#include "settings/json_text.h"
#include "shell/bridge/caller_origin.h"

#include <initializer_list>
#include <utility>

namespace orbelwick {

namespace {

// JSON text that is also a valid JavaScript literal: ASCII only, invalid UTF-8 replaced.
std::string js_literal(nlohmann::json const& value)
{
    return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// The opening of a script: its function, strict, with `constants` (name, JavaScript
// literal) as its first variables.
std::string script_start(std::initializer_list<std::pair<std::string_view, std::string>> constants)
{
    std::string script = "(function () {\n    \"use strict\";\n";
    for (auto const& [name, value] : constants) {
        script += "    var ";
        script += name;
        script += " = ";
        script += value;
        script += ";\n";
    }
    return script;
}

// Built-ins are captured when the script runs, before any page script could replace them.
//
// WebKit: the page's half holds no key. It hands each call, as JSON text without one, to
// the posting half in the bridge's own script world by an event on the document (worlds
// share the DOM, not their scripts); the posting half adds the document's key and posts.
// The event's default is prevented when the call was refused.
constexpr std::string_view webkit_page_channel
    = R"js(    if (Object.prototype.hasOwnProperty.call(window, "__ORBELWICK__"))
        return;
    var CustomEvent_ = CustomEvent;
    var dispatch = EventTarget.prototype.dispatchEvent.bind(document);
    function post(text) {
        return dispatch(new CustomEvent_(callEvent, { __proto__: null, detail: text, cancelable: true }));
    }
)js";

// WebView2 runs document-created scripts in every frame: sub-frames get no bridge.
constexpr std::string_view webview2_channel = R"js(    var channel = window.chrome && window.chrome.webview;
    if (!channel || window.top !== window || Object.prototype.hasOwnProperty.call(window, "__ORBELWICK__"))
        return;
    var postMessage = channel.postMessage.bind(channel);
    function post(text) {
        postMessage(text);
        return true;
    }
)js";

constexpr std::string_view bridge_script_head = R"js(    var stringify = JSON.stringify;
    var Promise_ = Promise;
    var RangeError_ = RangeError;
    var pending = new Map();
    var pendingGet = Map.prototype.get.bind(pending);
    var pendingSet = Map.prototype.set.bind(pending);
    var pendingDelete = Map.prototype.delete.bind(pending);
    var pendingSize = Object.getOwnPropertyDescriptor(Map.prototype, "size").get.bind(pending);
    var words = new Uint32Array(4);
    crypto.getRandomValues(words);
    var documentId = Array.prototype.join.call(words, "-");
    var nextId = 1;
    var callbacks = new Map();
    var callbacksGet = Map.prototype.get.bind(callbacks);
    var callbacksSet = Map.prototype.set.bind(callbacks);
    var callbacksDelete = Map.prototype.delete.bind(callbacks);
    var nextCallback = 1;
)js";

// WebKit: the posting half, run in the bridge's isolated world of top-level documents, the
// only world where the message handler exists. Its built-ins are out of the page's reach.
// It reads the call from the page's half, refuses one that would be longer than the host
// reads, and posts it with the document's key, whatever key the page's text names.
constexpr std::string_view webkit_posting_script
    = R"js(    var handlers = window.webkit && window.webkit.messageHandlers;
    var channel = handlers && handlers.orbelwick;
    if (!channel)
        return;
    var post = channel.postMessage.bind(channel);
    var parse = JSON.parse;
    var stringify = JSON.stringify;
    var isArray = Array.isArray;
    // The length of `text` in UTF-8, as the host receives it.
    function utf8Length(text) {
        var bytes = 0;
        for (var i = 0; i < text.length; ++i) {
            var unit = text.charCodeAt(i);
            if (unit < 0x80) {
                bytes += 1;
            } else if (unit < 0x800) {
                bytes += 2;
            } else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.length
                && text.charCodeAt(i + 1) >= 0xDC00 && text.charCodeAt(i + 1) < 0xE000) {
                bytes += 4;
                ++i;
            } else {
                bytes += 3;
            }
        }
        return bytes;
    }
    // Cheap for every call: only text of more than a third of the bound is counted.
    function fits(text) {
        return text.length <= longest && (text.length * 3 <= longest || utf8Length(text) <= longest);
    }
    var isSafeInteger = Number.isSafeInteger;
    // The calls posted and not yet answered, by document and call id.
    var inFlight = new Set();
    var inFlightHas = Set.prototype.has.bind(inFlight);
    var inFlightAdd = Set.prototype.add.bind(inFlight);
    var inFlightDelete = Set.prototype.delete.bind(inFlight);
    var inFlightSize = Object.getOwnPropertyDescriptor(Set.prototype, "size").get.bind(inFlight);
    Object.defineProperty(window, "__ORBELWICK_SETTLED__", {
        value: function (doc, id) {
            inFlightDelete(doc + " " + id);
        },
    });
    document.addEventListener(callEvent, function (event) {
        var text = event.detail;
        var message;
        var entry;
        // Nothing longer than the bound is read at all.
        if (typeof text === "string" && text.length <= longest) {
            try {
                var call = parse(text);
                if (call !== null && typeof call === "object" && !isArray(call) && typeof call.cmd === "string"
                    && typeof call.doc === "string" && isSafeInteger(call.id) && call.id >= 0) {
                    // The key first: the host checks it before it parses anything.
                    message = stringify({ key: key, doc: call.doc, id: call.id, cmd: call.cmd, args: call.args });
                    entry = call.doc + " " + call.id;
                }
            } catch (error) {
            }
        }
        if (typeof message !== "string" || !fits(message)
            || (mostInFlight > 0 && (inFlightHas(entry) || inFlightSize() >= mostInFlight))) {
            event.preventDefault();
            return;
        }
        if (mostInFlight > 0)
            inFlightAdd(entry);
        post(message);
    });
})();
)js";

constexpr std::string_view bridge_script_tail = R"js(    function invoke(cmd, args) {
        return new Promise_(function (resolve, reject) {
            var argsText;
            try {
                argsText = stringify(args === undefined ? {} : args);
            } catch (error) {
                reject(error);
                return;
            }
            if (argsText === undefined)
                argsText = "null";
            if (mostInFlight > 0 && pendingSize() >= mostInFlight) {
                reject("Command " + String(cmd) + " not allowed by ACL");
                return;
            }
            var id = nextId++;
            pendingSet(id, [resolve, reject]);
            var posted = post('{"cmd":' + stringify(String(cmd)) + ',"args":' + argsText + keyMember
                + ',"doc":' + stringify(documentId) + ',"id":' + id + "}");
            if (!posted) {
                pendingDelete(id);
                reject(new RangeError_("the call is too long for the bridge"));
            }
        });
    }
    function answer(doc, id, ok, payload) {
        if (doc !== documentId)
            return;
        var entry = pendingGet(id);
        if (!entry)
            return;
        pendingDelete(id);
        (ok ? entry[0] : entry[1])(payload);
    }
    function transformCallback(callback, once) {
        var id = nextCallback++;
        callbacksSet(id, [callback, once === true]);
        return id;
    }
    function unregisterCallback(id) {
        callbacksDelete(id);
    }
    function runCallback(id, payload, doc) {
        // A callback named for a document runs only there: ids restart in every document.
        if (doc !== undefined && doc !== documentId)
            return;
        var entry = callbacksGet(id);
        if (!entry)
            return;
        if (entry[1])
            callbacksDelete(id);
        entry[0](payload);
    }
)js";

// WebView2 answers arrive as web messages (PostWebMessageAsJson).
constexpr std::string_view webview2_answers = R"js(    channel.addEventListener("message", function (event) {
        var data = event.data;
        if (!data || typeof data !== "object")
            return;
        if (data.kind === "answer")
            answer(data.doc, data.id, data.ok === true, data.payload);
        else if (data.kind === "callback")
            runCallback(data.callback, data.payload, data.doc);
    });
)js";

constexpr std::string_view bridge_script_end = R"js(    Object.defineProperty(window, "__ORBELWICK__", {
        value: Object.freeze({
            invoke: invoke,
            transformCallback: transformCallback,
            unregisterCallback: unregisterCallback,
            answer: answer,
            runCallback: runCallback,
        }),
        enumerable: false,
        writable: false,
        configurable: false,
    });
})();
)js";

}

BridgeBounds bridge_bounds_of(SendingDocument document)
{
    switch (document) {
    case SendingDocument::Marked:
        break;
    case SendingDocument::Unmarked:
        return other_page_bounds;
    }
    return shell_page_bounds;
}

BridgeBounds bridge_bounds_of(std::string_view page_url)
{
    switch (caller_origin_of(page_url).kind()) {
    case OriginKind::Local:
        break;
    case OriginKind::Remote:
        return other_page_bounds;
    }
    return shell_page_bounds;
}

std::string bridge_script(std::string_view invocation_key, BridgeTransport transport, BridgeBounds bounds)
{
    std::string const most_in_flight = std::to_string(bounds.most_calls_in_flight);
    std::string script;
    switch (transport) {
    case BridgeTransport::WebKit:
        // No key here: the posting half adds it.
        script = script_start({ { "callEvent", js_literal(bridge_call_event) }, { "keyMember", "\"\"" },
            { "mostInFlight", most_in_flight } });
        script.append(webkit_page_channel);
        break;
    case BridgeTransport::WebView2: {
        // One script for every document: the shell's own pages are told by their origin
        // (the host bounds each message by the document the runtime names as well).
        std::string const own_pages
            = "location.origin === " + js_literal(windows_app_origin(AppOriginScheme::Http))
            + " || location.origin === " + js_literal(windows_app_origin(AppOriginScheme::Https));
        script = script_start(
            { { "keyMember", js_literal(",\"key\":" + js_literal(std::string(invocation_key))) },
                { "mostInFlight",
                    "(" + own_pages + ") ? " + std::to_string(shell_page_bounds.most_calls_in_flight) + " : "
                        + std::to_string(other_page_bounds.most_calls_in_flight) } });
        script.append(webview2_channel);
        break;
    }
    }
    script.append(bridge_script_head);
    script.append(bridge_script_tail);
    if (transport == BridgeTransport::WebView2)
        script.append(webview2_answers);
    script.append(bridge_script_end);
    return script;
}

std::string bridge_posting_script(std::string_view invocation_key, BridgeBounds bounds)
{
    std::string script = script_start({
        { "callEvent", js_literal(bridge_call_event) },
        { "longest", std::to_string(bounds.longest_message) },
        { "mostInFlight", std::to_string(bounds.most_calls_in_flight) },
        { "key", js_literal(std::string(invocation_key)) },
    });
    script.append(webkit_posting_script);
    return script;
}

std::string settled_script(std::string_view document_id, std::uint64_t call_id)
{
    std::string script = "(function(s){if(s)s(";
    script += js_literal(std::string(document_id));
    script += ',';
    script += std::to_string(call_id);
    script += ");})(window.__ORBELWICK_SETTLED__);";
    return script;
}

bool json_nesting_within(std::string_view text, std::size_t limit)
{
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char const c : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            if (++depth > limit)
                return false;
            break;
        case ']':
        case '}':
            // An unbalanced close is the parser's to refuse; it must not hide later depth.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

std::optional<BridgeMessage> parse_bridge_message(std::string_view text)
{
    // Bounded before anything is built: a page could otherwise post text whose parsing,
    // copying or printing takes all memory or (by recursion) the whole stack.
    if (text.size() > longest_bridge_message || !json_nesting_within(text, deepest_bridge_message_nesting))
        return std::nullopt;
    auto parsed = parse_json_text(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    auto const command = parsed.find("cmd");
    auto const key = parsed.find("key");
    auto const document = parsed.find("doc");
    auto const id = parsed.find("id");
    if (command == parsed.end() || !command->is_string() || key == parsed.end() || !key->is_string()
        || document == parsed.end() || !document->is_string() || id == parsed.end()
        || !id->is_number_unsigned())
        return std::nullopt;

    BridgeMessage message;
    message.command = command->get<std::string>();
    message.invocation_key = key->get<std::string>();
    message.document_id = document->get<std::string>();
    message.call_id = id->get<std::uint64_t>();
    if (auto const args = parsed.find("args"); args != parsed.end())
        message.args = std::move(*args);
    else
        message.args = nlohmann::json::object();
    return message;
}

std::optional<BridgeMessage> read_posted_bridge_message(std::string_view text, CallPipeline const& pipeline)
{
    // The posting half writes the key first, as a JSON string; the keys hold no character
    // that JSON escapes, so its text is the key itself.
    constexpr std::string_view key_start = R"({"key":")";
    if (!text.starts_with(key_start))
        return std::nullopt;
    std::string_view const rest = text.substr(key_start.size());
    std::size_t const key_end = rest.find_first_of("\"\\");
    if (key_end == std::string_view::npos || rest[key_end] != '"')
        return std::nullopt;
    std::optional<SendingDocument> const document = pipeline.sending_document(rest.substr(0, key_end));
    if (!document || text.size() > bridge_bounds_of(*document).longest_message)
        return std::nullopt;
    return parse_bridge_message(text);
}

std::string callback_script(std::uint32_t callback_id, nlohmann::json const& payload)
{
    return callback_script({}, callback_id, payload);
}

std::string callback_script(
    std::string_view document_id, std::uint32_t callback_id, nlohmann::json const& payload)
{
    std::string script = "(function(b){if(b&&b.runCallback)b.runCallback(";
    script += std::to_string(callback_id);
    script += ',';
    script += js_literal(payload);
    if (!document_id.empty()) {
        script += ',';
        script += js_literal(std::string(document_id));
    }
    script += ");})(window.__ORBELWICK__);";
    return script;
}

std::string answer_script(std::string_view document_id, std::uint64_t call_id, CallAnswer const& answer)
{
    bool const ok = answer.kind == CallAnswer::Kind::Value;
    std::string script = "(function(b){if(b&&b.answer)b.answer(";
    script += js_literal(std::string(document_id));
    script += ',';
    script += std::to_string(call_id);
    script += ok ? ",true," : ",false,";
    script += js_literal(answer.payload);
    script += ");})(window.__ORBELWICK__);";
    return script;
}

std::string answer_message(std::string_view document_id, std::uint64_t call_id, CallAnswer const& answer)
{
    nlohmann::json const message {
        { "kind", "answer" },
        { "doc", std::string(document_id) },
        { "id", call_id },
        { "ok", answer.kind == CallAnswer::Kind::Value },
        { "payload", answer.payload },
    };
    return js_literal(message);
}

std::string callback_message(std::uint32_t callback_id, nlohmann::json const& payload)
{
    return callback_message({}, callback_id, payload);
}

std::string callback_message(
    std::string_view document_id, std::uint32_t callback_id, nlohmann::json const& payload)
{
    nlohmann::json message {
        { "kind", "callback" },
        { "callback", callback_id },
        { "payload", payload },
    };
    if (!document_id.empty())
        message["doc"] = std::string(document_id);
    return js_literal(message);
}

}
