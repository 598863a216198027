// Command groups `window` and `webview` on GTK: answered from the real windows and web views.
#pragma once

#include "shell/bridge/call_pipeline.h"

namespace orbelwick {

class GtkApp;

// Replaces the registry's `window` and `webview` handlers with GTK ones. Every command
// acts on the window named by the optional `label` argument, else on the calling window.
// Sizes and positions are answered in physical pixels ({width, height}, {x, y}); monitors
// as {name, position, size, workArea: {position, size}, scaleFactor}. Commands of other
// platforms (`activity_name`, `scene_identifier`) answer "<command> is not supported on
// this platform". `app` must outlive the registry.
void register_gtk_commands(CommandRegistry& registry, GtkApp& app);

}
