// The web-view shell: the one interface between the run routine and a toolkit backend.
//
// Exactly one backend is compiled in (shell/gtk or shell/win32, chosen by the build);
// it defines create_default_shell().
#pragma once

#include "base/exit_status.h"
#include "base/result.h"

#include <memory>
#include <string_view>

namespace orbelwick {

struct AppContext;

class Shell {
public:
    virtual ~Shell() = default;

    // The key of this run that every call from a page must carry: 20 characters of Z85.
    virtual std::string_view invocation_key() const = 0;

    // Builds the shell from `context` and runs the event loop on the calling (main) thread.
    // Returns an error only when the shell cannot be built, before the loop starts.
    // Otherwise returns the status the process ends with: Success once the last window
    // has closed, StartupFailure when a configured window could not be created (the
    // backend has then already written "Failed to setup app: ..." to standard error).
    virtual Result<ExitStatus> run(AppContext context) = 0;
};

// Creates the compiled-in backend with its default settings; makes the invocation key.
std::unique_ptr<Shell> create_default_shell();

}
