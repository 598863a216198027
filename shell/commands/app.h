// Command group `app`: who the application is, and the page's application-event listeners.
#pragma once

#include "shell/bridge/call_pipeline.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace orbelwick {

// The shell's own version, answered by `morva_version`.
inline constexpr std::string_view shell_version = "0.1.0";

struct AppInfo {
    std::string name;
    std::string version;
    std::string identifier;
    std::string shell_version { orbelwick::shell_version };
    // The installer format the running copy came from ("nsis", "msi", "deb", ...); absent
    // for a copy that was not installed from a package, which is how this program runs,
    // and `bundle_type` then answers null.
    std::optional<std::string> bundle_type;
};

// The program's identity: "Orbelwick", "0.1.0", "com.orbelwick.app", not packaged.
AppInfo orbelwick_app_info();

// Registers the platform-free commands of `app`:
//   name, version, identifier, morva_version -> text; bundle_type -> text or null;
//   supports_multiple_windows -> true;
//   register_listener {event, handler} -> null, remembering the page's handler id;
//   remove_listener {event, id} -> null.
// The application events these listeners wait for (back button, reopen) never happen on
// the desktop platforms this shell runs on, so nothing is ever delivered to them.
void register_app_commands(CommandRegistry& registry, AppInfo info);

}
