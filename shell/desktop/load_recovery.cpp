/*
 * Decides what a window does while its page loads start, fail, are answered or take too long, and
 * when a failed page is tried again. Each event method fills in a RecoveryCommands for the caller
 * to carry out. A failure leads to show_failure() or keep_site_page(), which set the wait;
 * timer_fired() then leads to try_now(), and the try's end comes back through probe_answered(),
 * load_failed() or page_answered(). All of them share m_showing, m_trying, m_status and
 * m_failed_url. An answer that may be a service error takes two calls: page_answered(), then
 * answer_learned() once its body is known.
 */
#include "shell/desktop/load_recovery.h"

#include "shell/desktop/retry_after.h"

#include <string>

namespace orbelwick {

namespace {

// Retry-After can hold a date as well as a number of seconds, so the current time is needed to
// turn it into a wait. Without the header the server asks for nothing.
std::optional<std::chrono::seconds> asked_wait(
    std::optional<std::string> const& retry_after, LoadRecovery::Time now)
{
    if (!retry_after)
        return std::nullopt;
    return retry_after_wait(*retry_after, now);
}

}

bool answer_is_looked_at(int http_status, FailedPage page)
{
    // The body is not known yet at this point, so the plan is made for both cases; one that calls
    // for our page or a retry is enough. The plan's reason is not read, so the network state given
    // here is a fixed one.
    for (AnswerBody const body : { AnswerBody::Empty, AnswerBody::NotEmpty }) {
        LoadFailurePlan const plan = plan_for_load_failure(
            load_failure_kind_of_answer(http_status, body), page, NetworkState::Available);
        if (plan.page != FailurePage::EngineOwn || plan.retry == AutomaticRetry::Yes)
            return true;
    }
    return false;
}

// A negative wait reads as 0 seconds. From 60 seconds on, minutes are rounded up, so the words
// never promise a try too early: 60 gives 1, 61 gives (61 + 59) / 60 = 2.
std::string wait_words(std::chrono::seconds wait, UiLanguage language)
{
    UiTexts const& texts = ui_texts(language);
    long long const seconds = wait.count() < 0 ? 0 : wait.count();
    if (seconds < 60)
        return fill_in(texts.wait_seconds, { { "n", std::to_string(seconds) } });
    return fill_in(texts.wait_minutes, { { "n", std::to_string((seconds + 59) / 60) } });
}

LoadRecovery::LoadRecovery(UiLanguage language, TryMethod method)
    : m_language(language)
    , m_method(method)
{
}

RecoveryCommands LoadRecovery::load_started(std::string_view url, FailedPage page, Time)
{
    RecoveryCommands commands;
    // An answer still waiting for its body belongs to the load this one replaces; an
    // answer_learned() that comes late then finds nothing and does nothing.
    m_pending_answer.reset();
    stop_slow_line(commands);
    // The slow line is for the way to the hosted application, while the window waits for its
    // first page: not for the application's own loads later (a form sent, which a Try again
    // must not send again), the tries of a page that failed (their page says how things
    // stand) nor other sites.
    if (page != FailedPage::HostedApplication || recovering() || m_hosted_page_seen)
        return commands;
    m_awaited_hosted = std::string(url);
    commands.start_slow_timer = slow_service_wait;
    // stop_slow_line() may just have asked for the previous load's timer to stop; cleared, so that
    // the same commands do not both stop and start it.
    commands.stop_slow_timer = false;
    return commands;
}

RecoveryCommands LoadRecovery::load_failed(
    std::string_view url, FailedPage page, LoadFailureKind kind, NetworkState network, Time)
{
    RecoveryCommands commands;
    stop_slow_line(commands);
    m_pending_answer.reset();
    LoadFailurePlan const plan = plan_for_load_failure(kind, page, network);
    switch (plan.page) {
    case FailurePage::EngineOwn:
        commands.engine_handles = true;
        // A try of ours that went nowhere (stopped, replaced): the next one still comes.
        if (m_trying && recovering() && url == m_failed_url) {
            m_trying = false;
            // The same wait is used again without asking the schedule for a new one, as this try
            // brought no answer. After the user's stop no timer starts and the status goes back to
            // Stopped.
            if (!m_stopped_by_user)
                commands.start_retry_timer = m_status.wait;
            m_status.state = m_stopped_by_user ? RetryStatus::State::Stopped : RetryStatus::State::Waiting;
            show_status(commands);
        }
        return commands;
    case FailurePage::Certificate:
        // The certificate page has no automatic retries, so a timer, probe or bar left from an
        // earlier failure must end here.
        forget_failure(commands);
        commands.show_certificate_page = true;
        return commands;
    case FailurePage::Unreachable:
        show_failure(commands, plan, url, page, std::nullopt, 0);
        return commands;
    }
    return commands;
}

RecoveryCommands LoadRecovery::page_answered(std::string_view url, FailedPage page, int http_status, Time)
{
    RecoveryCommands commands;
    stop_slow_line(commands);
    // While the answer is being looked at, the failure on record stays as it is; answer_learned()
    // replaces or forgets it.
    if (answer_is_looked_at(http_status, page)) {
        m_pending_answer = PendingAnswer { std::string(url), page, http_status };
        commands.learn_answer = true;
        return commands;
    }
    m_pending_answer.reset();
    forget_failure(commands);
    // From now on load_started() no longer arms the slow line. An answer that is looked at returns
    // above and does not count as a page seen.
    if (page == FailedPage::HostedApplication)
        m_hosted_page_seen = true;
    return commands;
}

RecoveryCommands LoadRecovery::answer_learned(
    AnswerBody body, std::optional<std::string> const& retry_after, NetworkState network, Time now)
{
    RecoveryCommands commands;
    if (!m_pending_answer)
        return commands;
    PendingAnswer const answer = std::move(*m_pending_answer);
    // Moving the value out leaves the optional engaged, so it is reset by hand; a second call for
    // the same answer then does nothing.
    m_pending_answer.reset();
    LoadFailurePlan const plan
        = plan_for_load_failure(load_failure_kind_of_answer(answer.http_status, body), answer.page, network);
    if (plan.page == FailurePage::Unreachable)
        show_failure(
            commands, plan, answer.url, answer.page, asked_wait(retry_after, now), answer.http_status);
    else if (plan.page == FailurePage::EngineOwn && plan.retry == AutomaticRetry::Yes)
        keep_site_page(commands, answer.url, asked_wait(retry_after, now));
    else
        forget_failure(commands);
    return commands;
}

RecoveryCommands LoadRecovery::our_page_shown(Time)
{
    RecoveryCommands commands;
    // A report that comes after the failure was forgotten is ignored. The status is sent again
    // below because show_status() writes nothing while our page is still coming, and a try may
    // have begun meanwhile.
    if (m_showing != Showing::OurPageComing && m_showing != Showing::OurPage)
        return commands;
    m_showing = Showing::OurPage;
    show_status(commands);
    note(commands, RecoveryNote::Kind::OurPageOnShow);
    return commands;
}

RecoveryCommands LoadRecovery::page_request(FailurePageRequest request, Time)
{
    RecoveryCommands commands;
    if (m_showing != Showing::OurPage)
        return commands;
    switch (request) {
    case FailurePageRequest::TryAgain:
        // Try again leaves m_stopped_by_user alone: when retries were stopped and this try fails
        // too, wait_for_next_try() goes back to Stopped and starts no timer.
        note(commands, RecoveryNote::Kind::UserTriesAgain);
        try_now(commands);
        break;
    case FailurePageRequest::ToggleAutomaticRetries:
        if (m_automatic == AutomaticRetry::No)
            break;
        m_stopped_by_user = !m_stopped_by_user;
        note(commands,
            m_stopped_by_user ? RecoveryNote::Kind::RetriesStopped : RecoveryNote::Kind::RetriesStarted);
        // Starting the retries again tries at once instead of waiting out a delay first.
        if (!m_stopped_by_user) {
            try_now(commands);
            break;
        }
        commands.stop_retry_timer = true;
        // A probe can be dropped here. A try made as a navigation goes on with m_trying still set,
        // so that load_failed() can recognise its end.
        if (m_trying && m_method == TryMethod::Probe) {
            commands.cancel_probe = true;
            m_trying = false;
        }
        m_status.state = RetryStatus::State::Stopped;
        show_status(commands);
        break;
    }
    return commands;
}

RecoveryCommands LoadRecovery::bar_button_pressed(Time)
{
    RecoveryCommands commands;
    // One bar serves two purposes: during an outage its button tries the failed page now, and on
    // the slow line it loads the awaited page again.
    if (m_outage_bar && m_showing == Showing::SitePage) {
        try_now(commands);
        return commands;
    }
    if (m_slow_line && m_awaited_hosted) {
        // Copied first, because stop_slow_line() clears m_awaited_hosted. The note is filled in by
        // hand, since note() would name m_failed_url.
        std::string const url = *m_awaited_hosted;
        stop_slow_line(commands);
        commands.navigate = url;
        commands.note = { .kind = RecoveryNote::Kind::UserLoadsAgain, .url = url };
    }
    return commands;
}

RecoveryCommands LoadRecovery::network_back(Time)
{
    RecoveryCommands commands;
    // With a try already under way, its result decides, and the schedule is left alone.
    if (!retrying_by_itself() || m_trying)
        return commands;
    m_schedule.reset();
    note(commands, RecoveryNote::Kind::NetworkBack);
    try_now(commands);
    return commands;
}

RecoveryCommands LoadRecovery::probe_answered(
    LoadFailureKind kind, std::optional<std::string> const& retry_after, Time now)
{
    RecoveryCommands commands;
    // An answer that arrives after its probe was cancelled finds m_trying false and is dropped.
    if (!recovering() || !m_trying || m_method != TryMethod::Probe)
        return commands;
    m_trying = false;
    if (try_found_page_back(kind)) {
        // The view's own load of it answers from here; the status says "trying" until then.
        commands.navigate = m_failed_url;
        note(commands, RecoveryNote::Kind::PageBack);
        return commands;
    }
    wait_for_next_try(commands, asked_wait(retry_after, now));
    show_status(commands);
    note(commands, RecoveryNote::Kind::StillNoAnswer);
    return commands;
}

RecoveryCommands LoadRecovery::timer_fired(RecoveryTimer timer, bool view_loading, Time)
{
    RecoveryCommands commands;
    switch (timer) {
    case RecoveryTimer::SlowService:
        // The load itself goes on; only the bar appears. A timer that fires after the load ended
        // finds m_awaited_hosted empty and shows nothing.
        if (m_awaited_hosted && !recovering() && !m_slow_line) {
            m_slow_line = true;
            commands.note = { .kind = RecoveryNote::Kind::ServiceSlow, .url = *m_awaited_hosted };
            UiTexts const& texts = ui_texts(m_language);
            commands.show_bar
                = RecoveryBar { std::string(texts.slow_service), std::string(texts.slow_service_try_again) };
        }
        return commands;
    case RecoveryTimer::NextTry:
        break;
    }
    if (!retrying_by_itself() || m_trying)
        return commands;
    if (view_loading && m_showing != Showing::OurPageComing) {
        // A load is on its way already (a reload, a link): its end decides, and it is no
        // failure of its own until then. Should it end without either, this try comes after
        // the same wait again.
        commands.start_retry_timer = m_status.wait;
        return commands;
    }
    try_now(commands);
    return commands;
}

std::optional<std::string> LoadRecovery::reload_url() const
{
    if (!our_page_wanted())
        return std::nullopt;
    // The address show_failure() recorded when our page took the failed one's place.
    return m_failed_url;
}

void LoadRecovery::show_failure(RecoveryCommands& commands, LoadFailurePlan const& plan, std::string_view url,
    FailedPage page, std::optional<std::chrono::seconds> server_asked, int http_status)
{
    if (m_outage_bar) {
        m_outage_bar = false;
        commands.hide_bar = true;
    }
    commands.cancel_probe = m_trying && m_method == TryMethod::Probe;
    m_trying = false;
    m_failed_url = std::string(url);
    // Set before wait_for_next_try(), which reads m_showing: coming from a kept site page, the old
    // value would make it overlook the user's stop.
    m_showing = Showing::OurPageComing;
    m_automatic = plan.retry;
    switch (plan.retry) {
    case AutomaticRetry::Yes:
        wait_for_next_try(commands, server_asked);
        break;
    case AutomaticRetry::No:
        m_schedule.reset();
        m_stopped_by_user = false;
        m_status = {};
        commands.stop_retry_timer = true;
        break;
    }
    note(commands, RecoveryNote::Kind::CouldNotLoad);
    // note() replaces the whole note, so the reason and the HTTP status can only be added after
    // it.
    commands.note.reason = plan.reason;
    commands.note.http_status = http_status;
    commands.show_page
        = unreachable_page_html(plan.reason, page, plan.retry, m_failed_url, m_language, m_status);
}

void LoadRecovery::keep_site_page(
    RecoveryCommands& commands, std::string_view url, std::optional<std::chrono::seconds> server_asked)
{
    // The site's page has no Stop button: its tries always run.
    m_stopped_by_user = false;
    m_trying = false;
    m_failed_url = std::string(url);
    m_showing = Showing::SitePage;
    m_automatic = AutomaticRetry::Yes;
    wait_for_next_try(commands, server_asked);
    show_status(commands);
    note(commands, RecoveryNote::Kind::SitePageKept);
}

// Takes the next wait from the schedule, handing it what the server asked for. When the user has
// stopped the retries, the wait is still recorded in m_status but the timer is stopped, not
// started.
void LoadRecovery::wait_for_next_try(
    RecoveryCommands& commands, std::optional<std::chrono::seconds> server_asked)
{
    std::chrono::seconds const wait = m_schedule.next_wait(server_asked);
    if (m_stopped_by_user && m_showing != Showing::SitePage) {
        m_status = { RetryStatus::State::Stopped, wait };
        commands.stop_retry_timer = true;
        return;
    }
    m_status = { RetryStatus::State::Waiting, wait };
    commands.start_retry_timer = wait;
    commands.stop_retry_timer = false;
}

void LoadRecovery::try_now(RecoveryCommands& commands)
{
    // Callers with a more telling note, such as UserTriesAgain or NetworkBack, write it before
    // calling; only an empty note becomes Trying.
    if (commands.note.kind == RecoveryNote::Kind::None)
        note(commands, RecoveryNote::Kind::Trying);
    // The timer must not fire during a try, and a start asked for earlier in the same commands is
    // withdrawn.
    commands.stop_retry_timer = true;
    commands.start_retry_timer.reset();
    m_status.state = RetryStatus::State::Trying;
    show_status(commands);
    switch (m_method) {
    case TryMethod::Probe:
        m_trying = true;
        commands.probe = m_failed_url;
        return;
    case TryMethod::Navigation:
        m_trying = true;
        commands.navigate = m_failed_url;
        return;
    }
}

void LoadRecovery::forget_failure(RecoveryCommands& commands)
{
    // The commands are worked out from the old state, so these checks come before the fields below
    // are reset.
    if (m_trying && m_method == TryMethod::Probe)
        commands.cancel_probe = true;
    if (recovering())
        commands.stop_retry_timer = true;
    if (m_outage_bar) {
        m_outage_bar = false;
        commands.hide_bar = true;
    }
    m_showing = Showing::OtherPage;
    m_automatic = AutomaticRetry::No;
    m_trying = false;
    m_stopped_by_user = false;
    m_failed_url.clear();
    m_schedule.reset();
    m_status = {};
}

void LoadRecovery::stop_slow_line(RecoveryCommands& commands)
{
    if (m_awaited_hosted)
        commands.stop_slow_timer = true;
    // The bar is hidden only if the slow line is what it shows; an outage bar stays.
    if (m_slow_line)
        commands.hide_bar = true;
    m_awaited_hosted.reset();
    m_slow_line = false;
}

void LoadRecovery::show_status(RecoveryCommands& commands)
{
    switch (m_showing) {
    case Showing::OurPage:
        // Without automatic retries our page has no status line to update.
        if (m_automatic == AutomaticRetry::No)
            return;
        commands.page_script = retry_status_script(m_status, m_language);
        return;
    case Showing::SitePage: {
        UiTexts const& texts = ui_texts(m_language);
        // Any state but Trying reads as waiting here, as keep_site_page() clears the user's stop.
        // A wait of 90 seconds is worded as 2 minutes.
        std::string text = m_status.state == RetryStatus::State::Trying
            ? std::string(texts.outage_trying)
            : fill_in(texts.outage_waiting, { { "wait", wait_words(m_status.wait, m_language) } });
        commands.show_bar = RecoveryBar { std::move(text), std::string(texts.try_now) };
        // Tells bar_button_pressed() what the button means, and show_failure() and
        // forget_failure() that there is a bar to hide.
        m_outage_bar = true;
        return;
    }
    case Showing::OtherPage:
    case Showing::OurPageComing:
        return;
    }
}

void LoadRecovery::note(RecoveryCommands& commands, RecoveryNote::Kind kind) const
{
    // Copies the state as it is at the call, so the fields must be up to date first:
    // forget_failure() empties m_failed_url, and a note made after it would name no page.
    commands.note = {
        .kind = kind,
        .url = m_failed_url,
        .retry = m_automatic,
        .stopped = m_stopped_by_user && m_showing != Showing::SitePage,
        .wait = m_status.wait,
    };
}
}
