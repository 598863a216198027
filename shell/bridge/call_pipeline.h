// The one path every call from a page takes, on every backend:
// invocation key -> caller origin -> access resolution -> enforcement -> dispatch.
//
// Backends hand the raw call to CallPipeline::handle() and send back what it answers;
// they never route or check permissions themselves.
#pragma once

#include "base/result.h"
#include "settings/authority.h"
#include "shell/bridge/caller_origin.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

class Authority;
struct CommandGrant;

// One call from a page, as the backend received it.
struct PageCall {
    // The command key exactly as the page sent it, e.g. "plugin:window|title".
    std::string command;
    // The call's arguments as the page sent them (usually an object).
    nlohmann::json args;
    // The window that hosts the calling web view, and the web view itself.
    std::string window_label;
    std::string webview_label;
    // URL of the top-level document that sent the call as the backend itself recorded it
    // (on WebKitGTK: when that document committed); never a URL that the message claims
    // for itself.
    std::string page_url;
    // The invocation key the call carried: which of the run's keys it is says what kind
    // of document sent the call (see InvocationKeys).
    std::string invocation_key;
    // The bridge's id of the sending document (empty when the backend does not pass it on):
    // what that document adds, such as event listeners, belongs to it alone.
    std::string document_id;
};

// The keys of one run, each handed to pages inside the bridge script. A call carrying
// neither is dropped.
struct InvocationKeys {
    // The run's key, which marks the shell's own pages. A backend that sets `unmarked`
    // gives this key only to documents of the app origin.
    std::string marked;
    // Given to every other document: a call carrying it is remote whatever URL its web
    // view shows. Empty for a backend that gives `marked` to every document and reports
    // the URL of each call's own document.
    std::string unmarked;
};

// The answer for the page: a JSON value, or an error whose payload is the message string.
struct CallAnswer {
    enum class Kind {
        Value,
        Error,
    };
    Kind kind;
    nlohmann::json payload;

    static CallAnswer value(nlohmann::json v) { return { Kind::Value, std::move(v) }; }
    static CallAnswer error(std::string message) { return { Kind::Error, std::move(message) }; }
};

// What a command handler gets: the call, its split name, and the grants that admitted it.
struct CommandInvocation {
    PageCall const& call;
    std::string_view plugin;
    std::string_view command;
    std::vector<CommandGrant> const& grants;
};

// A handler answers with a value or an error message of its own (e.g. a command the
// platform cannot perform); it must not throw.
using CommandHandler = std::function<Result<nlohmann::json>(CommandInvocation const&)>;

}

namespace orbelwick {

// The command the bridge script uses to fetch the data of a channel (large or streamed
// results). Deliberately not a "plugin:" key and no command of any plugin: the access
// check never refuses it, from any caller, and it is dispatched to the registry's
// channel-data handler (set_channel_data_fetch), never to a plugin.
inline constexpr std::string_view channel_data_fetch_command = "__orbelwick_fetch_channel_data";

// The prefix of every plugin command key ("plugin:window|title").
inline constexpr std::string_view plugin_command_prefix = "plugin:";

// Who handles what: plugin name -> command name -> handler, the application's own
// (non-plugin) commands, of which this program has none, and the channel-data fetch.
// Filled before the pipeline is built and read-only afterwards.
class CommandRegistry {
public:
    using Commands = std::map<std::string, CommandHandler, std::less<>>;
    using Plugins = std::map<std::string, Commands, std::less<>>;

    // Adds or replaces the handler of `command` of `plugin`.
    void set(std::string_view plugin, std::string_view command, CommandHandler handler);

    // Adds or replaces a command of the application itself, called by its whole key.
    void set_app_command(std::string_view key, CommandHandler handler);

    void set_channel_data_fetch(CommandHandler handler);

    bool has_plugin(std::string_view plugin) const;
    // Null when the plugin or the command is unknown.
    CommandHandler const* find(std::string_view plugin, std::string_view command) const;
    CommandHandler const* find_app_command(std::string_view key) const;
    CommandHandler const* channel_data_fetch() const;

    Plugins const& plugins() const { return m_plugins; }

private:
    Plugins m_plugins;
    Commands m_app_commands;
    std::optional<CommandHandler> m_channel_data_fetch;
};

// The call pipeline of one shell: every call from every web view goes through handle().
// It reads the authority under the authority's own lock and the registry without one, so
// handle() may run on any thread.
class CallPipeline {
public:
    // `authority` must outlive the pipeline. An empty marked key, or two equal keys, drop
    // every call.
    CallPipeline(Authority const& authority, InvocationKeys keys, CommandRegistry registry);
    // One key for every document: `invocation_key` is the marked key, with no unmarked one.
    CallPipeline(Authority const& authority, std::string invocation_key, CommandRegistry registry);

    // Answers one call, in this order:
    //  1. a call whose invocation key is neither of this run's (compared in constant time)
    //     is dropped: nullopt, and the page never hears back;
    //  2. the caller origin is computed from the kind of document the key names and the
    //     page URL (shell/bridge/caller_origin.h): a call with the unmarked key is remote;
    //  3. the authority resolves access (and the app-permissions flag, same lock);
    //  4. the result is enforced for "plugin:" keys, when the app-permissions flag is on
    //     and for remote callers, never for the channel-data fetch command;
    //  5. an enforced refusal answers "Command <key> not allowed by ACL";
    //  6. dispatch: "plugin:<plugin>|<command>" to the plugin's handler ("plugin <plugin>
    //     not found", "Command <command> not found"), the channel-data fetch to its
    //     handler, any other key to the application's commands ("Command <key> not found").
    // A handler's error becomes the error answer with its message.
    std::optional<CallAnswer> handle(PageCall const& call) const;

    CommandRegistry const& registry() const { return m_registry; }

    // Which kind of document holds `key`; nullopt for no key of this run (compared in
    // constant time). A backend asks it before it reads anything else of a message.
    std::optional<SendingDocument> sending_document(std::string_view key) const;

private:
    CallAnswer dispatch(PageCall const& call, std::vector<CommandGrant> const& grants) const;

    Authority const& m_authority;
    InvocationKeys m_keys;
    CommandRegistry m_registry;
};

// The three messages a refused or undeliverable call answers with.
std::string not_allowed_message(std::string_view command_key);
std::string plugin_not_found_message(std::string_view plugin);
std::string command_not_found_message(std::string_view command);

// Equality of two keys in time that depends only on their lengths, not on where they
// first differ.
bool keys_equal_constant_time(std::string_view expected, std::string_view given);

}
