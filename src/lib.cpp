#include "src/lib.h"

#include "content/embedded_assets.h"
#include "context/context.h"
#include "src/assembly_thread.h"

#include <cstdio>
#include <cstdlib>
#ifdef _WIN32
#    include <fcntl.h>
#    include <io.h>
#endif
#include <exception>
#include <optional>
#include <string>

namespace orbelwick {

namespace {

// Standard error is absent when the program is started from the desktop: then the write
// fails quietly and the status is unchanged.
void write_line_to_stderr(std::string_view line)
{
#ifdef _WIN32
    // The line ends in "\n" alone, as on Linux, not in the C runtime's text-mode "\r\n".
    if (int const descriptor = _fileno(stderr); descriptor >= 0)
        _setmode(descriptor, _O_BINARY);
#endif
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string fatal_report(std::string_view message, std::string_view description)
{
    return std::string(message) + ": " + std::string(description);
}

}

RunSteps default_run_steps(AssetTable table)
{
    return RunSteps {
        .create_shell = create_default_shell,
        .assemble = assemble_context,
        .table = table,
        .stack_bytes = assembly_thread_stack_bytes,
        .write_error_line = write_line_to_stderr,
    };
}

ExitStatus run_sequence(RunSteps steps)
{
    // 1. The shell with its defaults; this makes the invocation key of the run.
    std::unique_ptr<Shell> shell = steps.create_shell();

    // 2-3. The context, assembled on its own thread while this one waits.
    std::optional<AppContext> context;
    bool assembly_failed = false;
    auto started = run_on_thread_and_wait(assembly_thread_name, steps.stack_bytes, [&] {
        try {
            auto assembled = steps.assemble(steps.table);
            if (assembled) {
                context.emplace(std::move(*assembled));
                return;
            }
            steps.write_error_line(
                fatal_report("failed to assemble the application context", assembled.error().message));
        } catch (std::exception const& exception) {
            steps.write_error_line(
                fatal_report("failed to assemble the application context", exception.what()));
        } catch (...) {
            steps.write_error_line("failed to assemble the application context");
        }
        assembly_failed = true;
    });
    if (!started) {
        steps.write_error_line(fatal_report(thread_failure_message, started.error().message));
        return ExitStatus::StartupFailure;
    }
    if (assembly_failed || !context) {
        steps.write_error_line(assembly_failure_notice);
        return ExitStatus::StartupFailure;
    }

    // 4. The shell owns the context from here on, until its last window has closed.
    ShellOutcome const outcome = shell->run(std::move(*context));
    if (outcome.failed)
        steps.write_error_line(
            fatal_report(outcome.failure.setup ? setup_failure_message : run_failure_message,
                outcome.failure.description));
    return outcome.status;
}

void run()
{
    ExitStatus status = run_sequence(default_run_steps(embedded_asset_table()));
    std::exit(static_cast<int>(status));
}

}
