// The one path every call from a page takes, on every backend:
// invocation key -> caller origin -> access resolution -> enforcement -> dispatch.
//
// Backends hand the raw call to CallPipeline::handle() and send back what it answers;
// they never route or check permissions themselves.
#pragma once

#include "base/result.h"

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
    // URL of the document that sent the call as the backend itself knows it;
    // never a URL that the message claims for itself.
    std::string page_url;
    // The invocation key the call carried.
    std::string invocation_key;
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
