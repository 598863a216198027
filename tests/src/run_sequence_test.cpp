// The run sequence with a shell double: every exit path and the assembly thread's stack.
#include "content/embedded_assets.h"
#include "context/context.h"
#include "src/assembly_thread.h"
#include "src/lib.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#    include <windows.h>
#else
#    include <pthread.h>
#endif

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orbelwick {

namespace {

// The stack reserved for the calling thread, as the operating system reports it.
std::size_t current_thread_stack_reservation()
{
#ifdef _WIN32
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return static_cast<std::size_t>(high - low);
#else
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    std::size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
#endif
}

std::thread::id const main_thread_id = std::this_thread::get_id();

struct ShellRecord {
    int created = 0;
    std::optional<AppContext> context;
};

class ShellDouble final : public Shell {
public:
    ShellDouble(ShellRecord& record, ShellOutcome outcome)
        : m_record(record)
        , m_outcome(std::move(outcome))
    {
        ++m_record.created;
    }
    std::string_view invocation_key() const override { return "0123456789abcdefghij"; }
    ShellOutcome run(AppContext context) override
    {
        m_record.context.emplace(std::move(context));
        return m_outcome;
    }

private:
    ShellRecord& m_record;
    ShellOutcome m_outcome;
};

struct Harness {
    ShellRecord shell;
    std::vector<std::string> stderr_lines;

    RunSteps steps(ShellOutcome shell_outcome)
    {
        RunSteps s = default_run_steps(embedded_asset_table());
        s.create_shell
            = [this, shell_outcome] { return std::make_unique<ShellDouble>(shell, shell_outcome); };
        s.write_error_line = [this](std::string_view line) { stderr_lines.emplace_back(line); };
        return s;
    }
};

}

TEST(RunSequence, NormalEndHandsTheContextToTheShellAndEndsWithZero)
{
    Harness h;
    EXPECT_EQ(run_sequence(h.steps(ExitStatus::Success)), ExitStatus::Success);
    EXPECT_EQ(h.shell.created, 1);
    ASSERT_TRUE(h.shell.context);
    EXPECT_EQ(h.shell.context->package_info.version.to_string(), "0.1.0");
    EXPECT_TRUE(h.stderr_lines.empty());
}

TEST(RunSequence, ShellStartupFailureStatusIsPassedOn)
{
    Harness h;
    EXPECT_EQ(run_sequence(h.steps(ExitStatus::StartupFailure)), ExitStatus::StartupFailure);
}

TEST(RunSequence, AssemblyFailureEndsWith101AndTheNoticeIsTheLastLine)
{
    Harness h;
    RunSteps steps = h.steps(ExitStatus::Success);
    steps.assemble = [](AssetTable) -> Result<AppContext> { return Error { "version does not parse" }; };
    EXPECT_EQ(run_sequence(std::move(steps)), ExitStatus::StartupFailure);
    EXPECT_FALSE(h.shell.context) << "no window may be shown";
    ASSERT_EQ(h.stderr_lines.size(), 2u);
    EXPECT_NE(h.stderr_lines[0].find("version does not parse"), std::string::npos)
        << "the thread's own report comes first";
    EXPECT_EQ(h.stderr_lines.back(), assembly_failure_notice);
}

TEST(RunSequence, AnExceptionInTheAssemblyIsAnAbnormalEnd)
{
    Harness h;
    RunSteps steps = h.steps(ExitStatus::Success);
    steps.assemble = [](AssetTable) -> Result<AppContext> { throw std::runtime_error("boom"); };
    EXPECT_EQ(run_sequence(std::move(steps)), ExitStatus::StartupFailure);
    EXPECT_EQ(h.stderr_lines.back(), assembly_failure_notice);
}

TEST(RunSequence, ShellBuildFailureEndsWith101AndTheFatalReport)
{
    Harness h;
    EXPECT_EQ(
        run_sequence(h.steps(ShellFailure { .description = "no display" })), ExitStatus::StartupFailure);
    ASSERT_EQ(h.stderr_lines.size(), 1u);
    EXPECT_EQ(h.stderr_lines[0], std::string(run_failure_message) + ": no display");
}

TEST(RunSequence, WindowsThatCannotBeSetUpEndWith101AndTheSetupReport)
{
    Harness h;
    EXPECT_EQ(run_sequence(h.steps(ShellFailure { .setup = true, .description = "no web-view runtime" })),
        ExitStatus::StartupFailure);
    ASSERT_EQ(h.stderr_lines.size(), 1u);
    EXPECT_EQ(h.stderr_lines[0], "Failed to setup app: no web-view runtime");
}

TEST(RunSequence, ThreadThatCannotBeCreatedEndsWith101)
{
    Harness h;
    RunSteps steps = h.steps(ExitStatus::Success);
    steps.stack_bytes = std::size_t(1) << 62; // no system reserves this much
    EXPECT_EQ(run_sequence(std::move(steps)), ExitStatus::StartupFailure);
    EXPECT_FALSE(h.shell.context);
    ASSERT_EQ(h.stderr_lines.size(), 1u);
    EXPECT_EQ(h.stderr_lines[0].rfind(std::string(thread_failure_message) + ": ", 0), 0u)
        << h.stderr_lines[0];
    EXPECT_NE(h.stderr_lines[0].find("os error"), std::string::npos);
}

TEST(RunSequence, AssemblyRunsOnItsOwnThreadWithAnEightMebibyteStack)
{
    Harness h;
    RunSteps steps = h.steps(ExitStatus::Success);
    std::size_t stack_size = 0;
    bool on_main_thread = true;
    steps.assemble = [&](AssetTable table) {
        stack_size = current_thread_stack_reservation();
        on_main_thread = std::this_thread::get_id() == main_thread_id;
        return assemble_context(table);
    };
    EXPECT_EQ(run_sequence(std::move(steps)), ExitStatus::Success);
    EXPECT_FALSE(on_main_thread);
    EXPECT_EQ(stack_size, 8u * 1024 * 1024);
}

#ifndef _WIN32
TEST(RunSequence, AssemblyThreadCarriesItsName)
{
    Harness h;
    RunSteps steps = h.steps(ExitStatus::Success);
    std::string thread_name;
    steps.assemble = [&](AssetTable table) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        thread_name = name;
        return assemble_context(table);
    };
    EXPECT_EQ(run_sequence(std::move(steps)), ExitStatus::Success);
    EXPECT_EQ(thread_name, std::string(assembly_thread_name.substr(0, 15)));
}
#endif

}
