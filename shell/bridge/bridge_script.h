// The page half of the command bridge and the messages that cross it, for every backend.
//
// A script injected at document start into every top-level document defines
// window.__ORBELWICK__.invoke(cmd, args) -> Promise and transformCallback(fn, once) -> id
// (the handler ids that event listeners name). It sends each call as JSON text to the
// backend's channel:
//  - WebKit: the script message handler `bridge_handler_name` exists only in the bridge's
//    own isolated script world, so no page script can post to it. The page's script holds
//    no key: it hands each call to bridge_posting_script() in that world by a
//    `bridge_call_event` event on the document; that script refuses a call longer than
//    `longest_bridge_message` before anything reaches the host, adds the document's key and
//    posts it. The shell answers by evaluating answer_script() in the page's world, which
//    settles the call's promise;
//  - WebView2: window.chrome.webview.postMessage; the shell answers by posting
//    answer_message() back with PostWebMessageAsJson, which the script's "message"
//    listener turns into the same settlement (events: callback_message()).
#pragma once

#include "shell/bridge/call_pipeline.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

// The name of the message handler: window.webkit.messageHandlers.orbelwick, in the
// bridge's isolated script world.
inline constexpr char const* bridge_handler_name = "orbelwick";

// WebKit: the event on the document by which the page's half hands a call (its JSON text,
// without a key, as the event's detail) to the posting half.
inline constexpr char const* bridge_call_event = "orbelwick-bridge-call";

// One call as the bridge script posts it.
struct BridgeMessage {
    std::string command;
    nlohmann::json args;
    std::string invocation_key;
    // A random id that the script makes for each document, so that an answer evaluated
    // after a navigation can never settle a call of the next document.
    std::string document_id;
    std::uint64_t call_id { 0 };
};

// The page-to-host channel the script posts to.
enum class BridgeTransport {
    // The posting half in the bridge's isolated world (WebKitGTK), see bridge_posting_script().
    WebKit,
    // window.chrome.webview (WebView2). The runtime also runs injected scripts in
    // sub-frames; there the script does nothing, so only the top-level document gets a
    // bridge.
    WebView2,
};

// The longest message read: anything longer is dropped before it is parsed.
inline constexpr std::size_t longest_bridge_message = 1024 * 1024;

// The page's bridge script for one run. WebView2: the key lives only inside the script's
// closure: page scripts of the document can call invoke(), but nothing exposes the key
// itself, and frames other than the top-level one never get a bridge. WebKit: the script
// holds no key (`invocation_key` is not used); a call whose text the posting half refuses
// is rejected with a RangeError.
std::string bridge_script(
    std::string_view invocation_key, BridgeTransport transport = BridgeTransport::WebKit);

// WebKit: the posting half, for the bridge's isolated world of top-level documents. It
// posts each call it is handed to the message handler as the JSON text of a call with
// exactly the members cmd, args, key, doc and id, `invocation_key` as its key, whatever
// the page's text said; text that is not a JSON object, or a call that would be longer than
// `longest_bridge_message` bytes of UTF-8, is not posted (the event's default is prevented).
std::string bridge_posting_script(std::string_view invocation_key);

// The deepest nesting of arrays and objects in a message, the call object itself counting
// as the first level; anything deeper is dropped before it is parsed.
inline constexpr std::size_t deepest_bridge_message_nesting = 128;

// Reads a posted message; nullopt for anything that is not a well-formed call, is longer
// than `longest_bridge_message` bytes or nests deeper than `deepest_bridge_message_nesting`
// (such a message is dropped without an answer). The arguments are moved out of the parsed
// text, never copied.
std::optional<BridgeMessage> parse_bridge_message(std::string_view text);

// Whether no array or object in the JSON text `text` opens inside more than `limit` others
// (strings, with their escapes, are skipped). Text that is no JSON at all may pass; the
// parser refuses it afterwards.
bool json_nesting_within(std::string_view text, std::size_t limit);

// The script that runs the page's callback `callback_id` (made by
// window.__ORBELWICK__.transformCallback(fn)) with `payload`; used to deliver events. With a
// document id it does nothing in any other document (callback ids restart in each one).
std::string callback_script(std::uint32_t callback_id, nlohmann::json const& payload);
std::string callback_script(
    std::string_view document_id, std::uint32_t callback_id, nlohmann::json const& payload);

// The script that settles call `call_id` of document `document_id` with `answer`: resolve
// with the value, or reject with the error message string. Safe to evaluate in any
// document: it does nothing where the bridge is missing or the ids do not match.
std::string answer_script(std::string_view document_id, std::uint64_t call_id, CallAnswer const& answer);

// WebView2: the JSON text to post (PostWebMessageAsJson) that settles call `call_id` of
// document `document_id`: {"kind":"answer","doc":..,"id":..,"ok":..,"payload":..}. Like
// answer_script(), it does nothing in a document whose ids do not match.
std::string answer_message(std::string_view document_id, std::uint64_t call_id, CallAnswer const& answer);

// WebView2: the JSON text to post that runs the page's callback `callback_id` with
// `payload`: {"kind":"callback","callback":..,"payload":..}, with "doc" when a document id
// is given, which keeps it to that document as callback_script() does.
std::string callback_message(std::uint32_t callback_id, nlohmann::json const& payload);
std::string callback_message(
    std::string_view document_id, std::uint32_t callback_id, nlohmann::json const& payload);

}
