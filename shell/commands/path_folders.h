// The base directories of the `path` group, named once for both backends: which folders of
// the user's there are, and how the program's own folders derive from them.
#pragma once

#include "shell/commands/path.h"

#include <optional>
#include <string>

namespace orbelwick {

// A folder of the user's (or the program's) that a backend finds in its system.
enum class UserFolder {
    Home,
    Temp,
    // Roaming data and settings; on Linux the XDG data and config folders.
    Data,
    Config,
    // Data kept on this machine only, and caches.
    LocalData,
    Cache,
    Desktop,
    Document,
    Download,
    Audio,
    Picture,
    Public,
    Template,
    Video,
    // The folder of the program's executable.
    Resource,
};

// Where `folder` is, or nothing when the system has none.
using FindUserFolder = std::optional<std::string> (*)(UserFolder folder);

// The `path` group's environment: each base directory's name with the folder `find` gives
// for it; the program's own ("appData", "appLocalData", "appCache", "appConfig", "appLog")
// are `identifier` inside the user's, joined with the style's separator.
PathEnvironment path_environment_of(
    PathStyle style, std::string current_dir, std::string const& identifier, FindUserFolder find);

}
