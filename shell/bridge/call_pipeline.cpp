#include "shell/bridge/call_pipeline.h"

#include "settings/authority.h"
#include "shell/bridge/caller_origin.h"

#include <exception>
#include <utility>

namespace orbelwick {

void CommandRegistry::set(std::string_view plugin, std::string_view command, CommandHandler handler)
{
    auto plugin_it = m_plugins.find(plugin);
    if (plugin_it == m_plugins.end())
        plugin_it = m_plugins.emplace(std::string(plugin), Commands {}).first;
    plugin_it->second.insert_or_assign(std::string(command), std::move(handler));
}

void CommandRegistry::set_app_command(std::string_view key, CommandHandler handler)
{
    m_app_commands.insert_or_assign(std::string(key), std::move(handler));
}

void CommandRegistry::set_channel_data_fetch(CommandHandler handler)
{
    m_channel_data_fetch = std::move(handler);
}

bool CommandRegistry::has_plugin(std::string_view plugin) const
{
    return m_plugins.find(plugin) != m_plugins.end();
}

CommandHandler const* CommandRegistry::find(std::string_view plugin, std::string_view command) const
{
    auto plugin_it = m_plugins.find(plugin);
    if (plugin_it == m_plugins.end())
        return nullptr;
    auto command_it = plugin_it->second.find(command);
    return command_it == plugin_it->second.end() ? nullptr : &command_it->second;
}

CommandHandler const* CommandRegistry::find_app_command(std::string_view key) const
{
    auto it = m_app_commands.find(key);
    return it == m_app_commands.end() ? nullptr : &it->second;
}

CommandHandler const* CommandRegistry::channel_data_fetch() const
{
    return m_channel_data_fetch ? &*m_channel_data_fetch : nullptr;
}

std::string not_allowed_message(std::string_view command_key)
{
    return "Command " + std::string(command_key) + " not allowed by ACL";
}

std::string plugin_not_found_message(std::string_view plugin)
{
    return "plugin " + std::string(plugin) + " not found";
}

std::string command_not_found_message(std::string_view command)
{
    return "Command " + std::string(command) + " not found";
}

bool keys_equal_constant_time(std::string_view expected, std::string_view given)
{
    // Walk the whole expected key whatever `given` holds; a missing byte compares as a
    // difference that cannot cancel out, since the length difference is folded in too.
    unsigned difference = expected.size() == given.size() ? 0u : 1u;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        unsigned char const g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        difference |= static_cast<unsigned char>(expected[i]) ^ g;
    }
    return difference == 0;
}

namespace {

enum class Enforcement {
    Enforced,
    Unchecked,
};

Enforcement enforcement_of(
    std::string_view command_key, AppPermissions app_permissions, CallerOrigin const& caller)
{
    if (command_key == channel_data_fetch_command)
        return Enforcement::Unchecked;
    if (command_key.starts_with(plugin_command_prefix))
        return Enforcement::Enforced;
    switch (app_permissions) {
    case AppPermissions::On:
        return Enforcement::Enforced;
    case AppPermissions::Off:
        break;
    }
    switch (caller.kind()) {
    case OriginKind::Remote:
        return Enforcement::Enforced;
    case OriginKind::Local:
        break;
    }
    return Enforcement::Unchecked;
}

// Runs a handler; a handler must not throw, but should one do so anyway the page gets an
// error answer naming the command, never the exception's text.
CallAnswer run_handler(CommandHandler const& handler, CommandInvocation const& invocation)
{
    try {
        Result<nlohmann::json> result = handler(invocation);
        if (!result)
            return CallAnswer::error(result.error().message);
        return CallAnswer::value(std::move(result).value());
    } catch (...) {
        return CallAnswer::error("Command " + invocation.call.command + " failed");
    }
}

}

CallPipeline::CallPipeline(Authority const& authority, InvocationKeys keys, CommandRegistry registry)
    : m_authority(authority)
    , m_keys(std::move(keys))
    , m_registry(std::move(registry))
{
}

CallPipeline::CallPipeline(Authority const& authority, std::string invocation_key, CommandRegistry registry)
    : CallPipeline(authority, InvocationKeys { .marked = std::move(invocation_key), .unmarked = {} },
        std::move(registry))
{
}

std::optional<SendingDocument> CallPipeline::sending_document(std::string_view key) const
{
    // An empty marked key would let key-less calls through, and equal keys would let an
    // unmarked document pass for a marked one: such a pipeline drops every call.
    if (m_keys.marked.empty() || m_keys.marked == m_keys.unmarked)
        return std::nullopt;
    // Both comparisons always run, so the time taken does not tell which key matched.
    bool const marked = keys_equal_constant_time(m_keys.marked, key);
    bool const unmarked = !m_keys.unmarked.empty() && keys_equal_constant_time(m_keys.unmarked, key);
    if (marked)
        return SendingDocument::Marked;
    if (unmarked)
        return SendingDocument::Unmarked;
    return std::nullopt;
}

std::optional<CallAnswer> CallPipeline::handle(PageCall const& call) const
{
    std::optional<SendingDocument> const document = sending_document(call.invocation_key);
    if (!document)
        return std::nullopt;

    try {
        CallerOrigin const caller = caller_origin_of(*document, call.page_url);
        AccessResolution access
            = m_authority.resolve_call(call.command, call.window_label, call.webview_label, caller);

        switch (enforcement_of(call.command, access.app_permissions, caller)) {
        case Enforcement::Enforced:
            if (!access.grants)
                return CallAnswer::error(not_allowed_message(call.command));
            break;
        case Enforcement::Unchecked:
            break;
        }
        std::vector<CommandGrant> const grants
            = std::move(access.grants).value_or(std::vector<CommandGrant> {});
        return dispatch(call, grants);
    } catch (std::exception const&) {
        // Only memory exhaustion can get here; the page still gets an answer.
        return CallAnswer::error("Command " + call.command + " failed");
    }
}

CallAnswer CallPipeline::dispatch(PageCall const& call, std::vector<CommandGrant> const& grants) const
{
    std::string_view const key = call.command;
    if (key.starts_with(plugin_command_prefix)) {
        std::string_view const rest = key.substr(plugin_command_prefix.size());
        auto const bar = rest.find('|');
        std::string_view const plugin = rest.substr(0, bar);
        std::string_view command;
        if (bar != std::string_view::npos) {
            command = rest.substr(bar + 1);
            // Pieces after a second "|" are not part of the command name.
            command = command.substr(0, command.find('|'));
        }
        if (!m_registry.has_plugin(plugin))
            return CallAnswer::error(plugin_not_found_message(plugin));
        CommandHandler const* handler = m_registry.find(plugin, command);
        if (!handler)
            return CallAnswer::error(command_not_found_message(command));
        return run_handler(*handler, CommandInvocation { call, plugin, command, grants });
    }

    if (key == channel_data_fetch_command) {
        if (CommandHandler const* handler = m_registry.channel_data_fetch())
            return run_handler(*handler, CommandInvocation { call, {}, key, grants });
        return CallAnswer::error(command_not_found_message(key));
    }

    if (CommandHandler const* handler = m_registry.find_app_command(key))
        return run_handler(*handler, CommandInvocation { call, {}, key, grants });
    return CallAnswer::error(command_not_found_message(key));
}

}
