// The registry every backend starts from: a handler for each of the catalogue's commands.
//
// The platform-free groups (`app`, `path`, `event`) answer for real. Every other command
// of the catalogue answers "command <key> is not supported by this shell" until the
// backend replaces its handler with registry.set(plugin, command, handler), so no
// catalogue command ever dispatches to "not found".
#pragma once

#include "shell/bridge/call_pipeline.h"
#include "shell/commands/app.h"
#include "shell/commands/event.h"
#include "shell/commands/path.h"

#include <memory>
#include <string>
#include <string_view>

namespace orbelwick {

// "command plugin:<plugin>|<command> is not supported by this shell".
std::string unsupported_message(std::string_view plugin, std::string_view command);

CommandRegistry make_core_registry(AppInfo app, PathEnvironment paths, std::shared_ptr<EventBus> events);

}
