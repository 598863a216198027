// The web-view shell: the one interface between the run routine and a toolkit backend.
//
// Exactly one backend is compiled in (shell/gtk or shell/win32, chosen by the build);
// it defines create_default_shell().
#pragma once

#include "base/exit_status.h"
#include "base/result.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace orbelwick {

struct AppContext;

// Why a shell could not run the program.
struct ShellFailure {
    // Whether the program's windows could not be set up (no display, no web-view runtime, a
    // configured window that could not be made), rather than the shell itself not built.
    bool setup { false };
    std::string description;
};

// What a shell's run ends with: the status the process ends with, or why it could not run.
// The run routine alone writes the report of a failure.
struct ShellOutcome {
    ShellOutcome(ExitStatus ended)
        : status(ended)
    {
    }
    ShellOutcome(ShellFailure why)
        : status(ExitStatus::StartupFailure)
        , failed(true)
        , failure(std::move(why))
    {
    }

    ExitStatus status;
    bool failed { false };
    ShellFailure failure;
};

class Shell {
public:
    virtual ~Shell() = default;

    // The key of this run that every call from a page must carry: 20 characters of Z85.
    virtual std::string_view invocation_key() const = 0;

    // Builds the shell from `context` and runs the event loop on the calling (main) thread.
    // Returns Success once the last window has closed; a failure when the shell cannot be
    // built or the program's windows cannot be set up, before the loop or from it.
    virtual ShellOutcome run(AppContext context) = 0;
};

// Creates the compiled-in backend with its default settings; makes the invocation key.
std::unique_ptr<Shell> create_default_shell();

}
