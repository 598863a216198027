// The page half of the command bridge and the messages that cross it, for every backend.
//
// A script injected at document start into every top-level document defines
// window.__ORBELWICK__.invoke(cmd, args) -> Promise and transformCallback(fn, once) -> id
// (the handler ids that event listeners name). It sends each call as JSON text to the
// backend's channel:
//  - WebKit: the script message handler `bridge_handler_name` exists only in the bridge's
//    own isolated script world, so no page script can post to it. The page's script holds
//    no key: it hands each call to bridge_posting_script() in that world by a
//    `bridge_call_event` event on the document; that script refuses a call beyond the
//    document's BridgeBounds before anything reaches the host, adds the document's key and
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

// What one document may make the host hold. A page outside the app origin can call no
// command, so all it ever gets back is a refusal: its calls are kept short, and only a
// few of them may wait for their answers at a time, however fast the page posts.
struct BridgeBounds {
    // The longest message, in bytes of UTF-8, the posting half posts and the host reads.
    std::size_t longest_message;
    // How many calls may await their answers at once; 0 for no bound.
    std::size_t most_calls_in_flight;
};

// The shell's own pages.
inline constexpr BridgeBounds shell_page_bounds { .longest_message = longest_bridge_message,
    .most_calls_in_flight = 0 };
// Every other document: ample for a refused call, which names its command and little else.
inline constexpr BridgeBounds other_page_bounds { .longest_message = 4 * 1024, .most_calls_in_flight = 16 };

// The bounds of a document of each kind (the key it was given says which).
BridgeBounds bridge_bounds_of(SendingDocument document);

// WebView2, which gives every document the one key: the bounds of the top-level document
// whose URL the runtime reports, the shell's own pages' only for a local caller.
BridgeBounds bridge_bounds_of(std::string_view page_url);

// The page's bridge script for one run. WebView2: the key lives only inside the script's
// closure: page scripts of the document can call invoke(), but nothing exposes the key
// itself, and frames other than the top-level one never get a bridge. WebKit: the script
// holds no key (`invocation_key` is not used); a call whose text the posting half refuses
// is rejected with a RangeError. With a bound on the calls in flight, a call beyond it is
// rejected at once with the refusal the host would answer ("Command <cmd> not allowed by
// ACL"), and nothing is posted. WebView2 gives every document the one script, which takes
// `other_page_bounds` in any document outside the app origin (`bounds` is not used).
std::string bridge_script(std::string_view invocation_key,
    BridgeTransport transport = BridgeTransport::WebKit, BridgeBounds bounds = shell_page_bounds);

// WebKit: the posting half, for the bridge's isolated world of top-level documents. It
// posts each call it is handed to the message handler as the JSON text of a call with
// exactly the members key, doc, id, cmd and args, in that order, `invocation_key` as its
// key, whatever the page's text said; text that is not a JSON object with a string cmd, a
// string doc and an id that is a whole number, a call that would be longer than
// `bounds.longest_message` bytes of UTF-8, a call whose doc and id are already in flight
// and a call beyond `bounds.most_calls_in_flight` are not posted (the event's default is
// prevented). A call is in flight until settled_script() for it runs in that world.
std::string bridge_posting_script(std::string_view invocation_key, BridgeBounds bounds = shell_page_bounds);

// WebKit: the script, for the bridge's isolated world, that tells the posting half call
// `call_id` of document `document_id` has been answered. Does nothing in another document.
std::string settled_script(std::string_view document_id, std::uint64_t call_id);

// The deepest nesting of arrays and objects in a message, the call object itself counting
// as the first level; anything deeper is dropped before it is parsed.
inline constexpr std::size_t deepest_bridge_message_nesting = 128;

// Reads a posted message; nullopt for anything that is not a well-formed call, is longer
// than `longest_bridge_message` bytes or nests deeper than `deepest_bridge_message_nesting`
// (such a message is dropped without an answer). The arguments are moved out of the parsed
// text, never copied.
std::optional<BridgeMessage> parse_bridge_message(std::string_view text);

// Reads a message from the posting half (key first), checking before anything is parsed
// that it starts with one of `pipeline`'s keys and is no longer than the bounds of the
// document that key was given to; nullopt otherwise, as for parse_bridge_message().
std::optional<BridgeMessage> read_posted_bridge_message(std::string_view text, CallPipeline const& pipeline);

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
