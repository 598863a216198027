// Command groups `window` and `webview` on GTK: answered from the real windows and web views.
#pragma once

#include "shell/bridge/call_pipeline.h"
#include "shell/commands/window_commands.h"

#include <memory>

namespace orbelwick {

class GtkApp;

// Sets the registry's `window` and `webview` handlers (register_window_commands()) with the
// answers of GTK windows: sizes and positions in physical pixels ({width, height}, {x, y});
// monitors as {name, position, size, workArea: {position, size}, scaleFactor}. The hooks
// returned, and `app`, must outlive the registry.
std::unique_ptr<WindowCommandHooks> register_gtk_commands(CommandRegistry& registry, GtkApp& app);

}
