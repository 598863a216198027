#include "shell/desktop/process_failure.h"

#include "content/app_origin.h"
#include "shell/desktop/site_origin.h"

#include <optional>

namespace orbelwick {

LostPage lost_page_of(ShownPage const& shown)
{
    if (shown.committed_url.empty())
        return LostPage::Nothing;
    if (app_origin_of_url(shown.committed_url))
        return LostPage::ProgramPage;
    std::optional<std::string> const origin = web_origin_of(shown.committed_url);
    if (!origin)
        return LostPage::Nothing;
    return *origin == shown.hosted_origin ? LostPage::HostedApplication : LostPage::OtherWebSite;
}

ProcessFailurePlan plan_for_process_failure(
    ProcessFailureKind kind, ShownPage const& shown, unsigned recent_failures)
{
    LostPage const page = lost_page_of(shown);
    ProcessFailurePlan plan;
    switch (page) {
    case LostPage::HostedApplication:
    case LostPage::OtherWebSite:
        plan.url = std::string(shown.committed_url);
        break;
    case LostPage::ProgramPage:
    case LostPage::Nothing:
        // The start page sends the window on to where it belongs.
        plan.url = std::string(shown.start_url);
        break;
    }

    switch (kind) {
    case ProcessFailureKind::FrameProcessEnded:
    case ProcessFailureKind::HelperProcessEnded:
        plan.recovery = ProcessRecovery::CarryOn;
        return plan;
    case ProcessFailureKind::PageProcessUnresponsive:
        plan.recovery = ProcessRecovery::AskWaitOrReload;
        return plan;
    case ProcessFailureKind::EngineEnded:
        plan.web_view = WebViewRecovery::MakeNew;
        break;
    case ProcessFailureKind::PageProcessEnded:
        break;
    }

    if (recent_failures >= crash_loop_failures || page == LostPage::OtherWebSite) {
        plan.recovery = ProcessRecovery::ShowPageAndStop;
    } else if (recent_failures == crash_loop_failures - 1) {
        plan.recovery = ProcessRecovery::ShowPageThenReload;
        plan.pause = reload_pause;
    } else {
        plan.recovery = ProcessRecovery::ReloadNow;
    }
    return plan;
}

unsigned ProcessFailureHistory::record(Clock::time_point now)
{
    while (!m_failures.empty() && now - m_failures.front() >= crash_loop_window)
        m_failures.pop_front();
    m_failures.push_back(now);
    return static_cast<unsigned>(m_failures.size());
}

char const* process_failure_kind_name(ProcessFailureKind kind)
{
    switch (kind) {
    case ProcessFailureKind::PageProcessEnded:
        return "the page's process ended";
    case ProcessFailureKind::PageProcessUnresponsive:
        return "the page's process is not responding";
    case ProcessFailureKind::FrameProcessEnded:
        return "a frame's process ended";
    case ProcessFailureKind::EngineEnded:
        return "the web engine's main process ended";
    case ProcessFailureKind::HelperProcessEnded:
        return "a helper process of the web engine ended";
    }
    return "unknown";
}

char const* process_recovery_name(ProcessRecovery recovery)
{
    switch (recovery) {
    case ProcessRecovery::ReloadNow:
        return "loading it again at once";
    case ProcessRecovery::ShowPageThenReload:
        return "stopped page shown, loading it again shortly";
    case ProcessRecovery::ShowPageAndStop:
        return "stopped page shown with its button, no automatic reload";
    case ProcessRecovery::AskWaitOrReload:
        return "asking whether to wait or reload";
    case ProcessRecovery::CarryOn:
        return "the engine recovers by itself";
    }
    return "";
}

}
