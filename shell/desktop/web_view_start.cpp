#include "shell/desktop/web_view_start.h"

namespace orbelwick {

bool worth_trying_again(StartFailure failure)
{
    return failure != StartFailure::DataFolderInUse && failure != StartFailure::WindowGone;
}

WebViewStart::WebViewStart(bool may_try_again)
    : m_may_try_again(may_try_again)
{
}

StartClock::time_point WebViewStart::began(StartStep step, StartClock::time_point now)
{
    m_step = step;
    m_waiting = true;
    m_deadline = now + start_step_limit;
    return m_deadline;
}

StartDecision WebViewStart::failed(StartFailure failure, StartClock::time_point now)
{
    if (!m_waiting)
        return { StartAction::Wait, m_deadline, failure };
    unsigned& failures = m_step == StartStep::Environment ? m_failed_environments : m_failed_web_views;
    ++failures;
    if (!m_may_try_again || failures > 1 || !worth_trying_again(failure)) {
        m_waiting = false;
        return { StartAction::GiveUp, {}, failure };
    }
    // The web view's step starts over from a fresh environment; both are bounded anew.
    StartStep const again = m_step == StartStep::WebView ? StartStep::Environment : m_step;
    return { StartAction::TryAgain, began(again, now), failure };
}

StartDecision WebViewStart::deadline_passed(StartClock::time_point now)
{
    if (!m_waiting || now < m_deadline)
        return { StartAction::Wait, m_deadline, StartFailure::NeverCompleted };
    return failed(StartFailure::NeverCompleted, now);
}

void WebViewStart::completed() { m_waiting = false; }

void WebViewStart::restart()
{
    m_waiting = false;
    m_failed_environments = 0;
    m_failed_web_views = 0;
}

StartFailureText start_failure_text(StartFailure failure, UiLanguage language)
{
    UiTexts const& t = ui_texts(language);
    switch (failure) {
    case StartFailure::NeverCompleted:
        return { t.start_failed, t.start_never_completed, t.start_try_again_later };
    case StartFailure::EngineFilesMissing:
        return { t.start_failed, t.start_engine_files_missing, t.start_try_again_later };
    case StartFailure::DataFolderDenied:
        return { t.start_failed, t.start_data_folder_denied, t.start_ask_for_folder };
    case StartFailure::DataFolderInUse:
        return { t.start_failed, t.start_data_folder_in_use, t.start_close_other_windows };
    case StartFailure::WindowGone:
    case StartFailure::Other:
        break;
    }
    return { t.start_failed, t.start_other_failure, t.start_try_again_later };
}

}
