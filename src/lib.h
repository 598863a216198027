// The run routine: creates the shell, assembles the application context on its own thread,
// and hands the context to the shell. All of the program's own control flow is here.
#pragma once

#include "base/exit_status.h"
#include "base/result.h"
#include "content/assets.h"
#include "shell/shell.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace orbelwick {

struct AppContext;

// Fixed texts of the fatal reports and the assembly notice.
inline constexpr std::string_view thread_failure_message = "unable to create thread with 8MiB stack";
inline constexpr std::string_view assembly_failure_notice
    = "the generated Morva application context failed during creation";
inline constexpr std::string_view run_failure_message = "error while running Morva application";
inline constexpr std::string_view setup_failure_message = "Failed to setup app";

// What the run sequence is made of. The program uses the real parts (default_run_steps());
// tests swap in a shell double, a failing assembly or an impossible stack size.
struct RunSteps {
    std::function<std::unique_ptr<Shell>()> create_shell;
    std::function<Result<AppContext>(AssetTable)> assemble;
    AssetTable table;
    std::size_t stack_bytes;
    // Writes one line (a line break is added) to standard error; a missing stream drops it.
    std::function<void(std::string_view)> write_error_line;
};

RunSteps default_run_steps(AssetTable table);

// Runs the sequence and returns the status the process must end with.
ExitStatus run_sequence(RunSteps steps);

// The program's run routine: runs the sequence with the real parts and ends the process.
[[noreturn]] void run();

}
