#include "shell/commands/arguments.h"

#include <limits>

namespace orbelwick {

namespace {

Error invalid(CommandInvocation const& call, std::string_view name, std::string_view what)
{
    return Error { "invalid argument `" + std::string(name) + "` of command " + call.call.command + ": "
        + std::string(what) };
}

nlohmann::json const* field(CommandInvocation const& call, std::string_view name)
{
    nlohmann::json const& args = call.call.args;
    if (!args.is_object())
        return nullptr;
    auto it = args.find(name);
    return it == args.end() ? nullptr : &*it;
}

}

Result<std::string> string_argument(CommandInvocation const& call, std::string_view name)
{
    nlohmann::json const* value = field(call, name);
    if (!value)
        return invalid(call, name, "missing");
    if (!value->is_string())
        return invalid(call, name, "expected a string");
    return value->get<std::string>();
}

Result<std::optional<std::string>> optional_string_argument(
    CommandInvocation const& call, std::string_view name)
{
    nlohmann::json const* value = field(call, name);
    if (!value || value->is_null())
        return std::optional<std::string> {};
    if (!value->is_string())
        return invalid(call, name, "expected a string");
    return std::optional<std::string> { value->get<std::string>() };
}

Result<std::vector<std::string>> string_list_argument(CommandInvocation const& call, std::string_view name)
{
    nlohmann::json const* value = field(call, name);
    if (!value)
        return invalid(call, name, "missing");
    if (!value->is_array())
        return invalid(call, name, "expected an array of strings");
    std::vector<std::string> out;
    for (auto const& item : *value) {
        if (!item.is_string())
            return invalid(call, name, "expected an array of strings");
        out.push_back(item.get<std::string>());
    }
    return out;
}

Result<std::uint32_t> id_argument(CommandInvocation const& call, std::string_view name)
{
    nlohmann::json const* value = field(call, name);
    if (!value)
        return invalid(call, name, "missing");
    // Text parsed from a page gives unsigned numbers; values built in C++ may be signed.
    std::optional<std::uint64_t> number;
    if (value->is_number_unsigned())
        number = value->get<std::uint64_t>();
    else if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
        number = static_cast<std::uint64_t>(value->get<std::int64_t>());
    if (!number || *number > std::numeric_limits<std::uint32_t>::max())
        return invalid(call, name, "expected an unsigned 32-bit integer");
    return static_cast<std::uint32_t>(*number);
}

}
