/*
 * Drives LoadRecovery as a state machine on an invented clock: an event goes in, a
 * RecoveryCommands comes out, and the tests compare the commands with what the step should give.
 * Small helpers build the events as closures, a Story lists them with their expected text, and run
 * feeds them in order to one LoadRecovery, flattening each result with summary. State carries over
 * between steps, so a step makes sense only after the ones before it. No real timer, network or
 * view takes part: the stories fire the timers and answer the probes themselves.
 */
#include "shell/desktop/load_recovery.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace orbelwick {
namespace {

using std::chrono::seconds;
using Time = LoadRecovery::Time;

// The two addresses stand for the two sides of the rules: the hosted application, which is retried
// automatically, and another site, which is not. Both views point at string literals, so closures
// may keep copies of them for as long as they like.
constexpr std::string_view login = "https://attendance.example/login";
constexpr std::string_view elsewhere = "https://elsewhere.example/";

// The English line of a status script or page ("Trying again in 2 s…"), as the user reads it.
std::string english_status(std::string const& text)
{
    // The match stops at a double quote or a "<", so the same pattern works on a script, where the
    // text may end at a quote, and on HTML, where it ends at a tag. It is static so that the regex
    // is built once, not for each step.
    static std::regex const line("(Trying again[^\"<]*|Automatic retries are stopped\\.)");
    std::smatch match;
    // A question mark means that there was text but no retry line in it. The stories about another
    // site rely on this: "page(?)" says that our page is shown and promises no further try.
    return std::regex_search(text, match, line) ? match[1].str() : "?";
}

// The commands in one line, in a fixed order, so that a table can say what each step does.
std::string summary(RecoveryCommands const& c)
{
    // A command that is not given adds nothing, so an expected "" means that the event commands
    // nothing at all. The order here is the order in which the expected strings must be written;
    // it says nothing about the order in which commands are carried out.
    std::vector<std::string> parts;
    if (c.engine_handles)
        parts.push_back("engine");
    if (c.stop_slow_timer)
        parts.push_back("stop-slow");
    if (c.start_slow_timer)
        parts.push_back("slow(" + std::to_string(c.start_slow_timer->count()) + ")");
    if (c.show_certificate_page)
        parts.push_back("certificate");
    // For the text fields, empty means "no such command"; the timers and the bar are tested for
    // presence instead, so a wait of zero would still show up, as "retry(0)".
    if (!c.show_page.empty())
        parts.push_back("page(" + english_status(c.show_page) + ")");
    if (c.learn_answer)
        parts.push_back("learn");
    if (c.stop_retry_timer)
        parts.push_back("stop-retry");
    if (c.start_retry_timer)
        parts.push_back("retry(" + std::to_string(c.start_retry_timer->count()) + ")");
    if (!c.page_script.empty())
        parts.push_back("status(" + english_status(c.page_script) + ")");
    if (c.hide_bar)
        parts.push_back("hide-bar");
    if (c.show_bar)
        parts.push_back("bar(" + c.show_bar->text + "|" + c.show_bar->button + ")");
    if (c.cancel_probe)
        parts.push_back("cancel-probe");
    if (!c.probe.empty())
        parts.push_back("probe(" + c.probe + ")");
    if (!c.navigate.empty())
        parts.push_back("navigate(" + c.navigate + ")");
    std::string line;
    // The space goes before each part but the first, so the line has none at its ends and can be
    // compared exactly.
    for (std::string const& part : parts)
        line += (line.empty() ? "" : " ") + part;
    return line;
}

// One step of a story: an event at the story's clock, and what it must command.
struct Step {
    // The time is passed in when the step runs, not when the story is written, so one helper call
    // can stand at any place in a story.
    std::function<RecoveryCommands(LoadRecovery&, Time)> event;
    std::string expected;
};

// Called without arguments this is the hosted login page, the usual case. Another site needs both
// the address and the page kind, because load_started is given the two separately.
auto started(std::string_view url = login, FailedPage page = FailedPage::HostedApplication)
{
    return [=](LoadRecovery& r, Time now) { return r.load_started(url, page, now); };
}
auto failed(LoadFailureKind kind, FailedPage page = FailedPage::HostedApplication,
    NetworkState network = NetworkState::Available)
{
    // The address follows from the page kind, so a story cannot pair the hosted kind with the
    // other site's address by mistake. Every kind but HostedApplication gets the other address.
    std::string_view const url = page == FailedPage::HostedApplication ? login : elsewhere;
    return [=](LoadRecovery& r, Time now) { return r.load_failed(url, page, kind, network, now); };
}
auto answered(int status, FailedPage page = FailedPage::HostedApplication)
{
    std::string_view const url = page == FailedPage::HostedApplication ? login : elsewhere;
    return [=](LoadRecovery& r, Time now) { return r.page_answered(url, page, status, now); };
}
// What was found out about an error answer after a "learn" command: whether it had a page of its
// own and its Retry-After value. No value stands for an answer without that header.
auto learned(AnswerBody body, std::optional<std::string> retry_after = std::nullopt)
{
    return [=](LoadRecovery& r, Time now) {
        return r.answer_learned(body, retry_after, NetworkState::Available, now);
    };
}
// Our failure page has finished loading in the view. Until this event the page cannot take a
// status script, so the stories expect "status(...)" only after it.
auto shown()
{
    return [](LoadRecovery& r, Time now) { return r.our_page_shown(now); };
}
auto pressed(FailurePageRequest request)
{
    return [=](LoadRecovery& r, Time now) { return r.page_request(request, now); };
}
auto bar_pressed()
{
    return [](LoadRecovery& r, Time now) { return r.bar_button_pressed(now); };
}
auto network_back()
{
    return [](LoadRecovery& r, Time now) { return r.network_back(now); };
}
// The result of a background probe. ServerAnswered means that the page is back and leads to a
// navigation; a failure kind leads to the next wait.
auto probed(LoadFailureKind kind, std::optional<std::string> retry_after = std::nullopt)
{
    return [=](LoadRecovery& r, Time now) { return r.probe_answered(kind, retry_after, now); };
}
// A story may fire a timer that was stopped or never started. That is deliberate: a timer event
// can arrive late, and the expected "" shows that it is then ignored.
auto fired(RecoveryTimer timer = RecoveryTimer::NextTry, bool view_loading = false)
{
    return [=](LoadRecovery& r, Time now) { return r.timer_fired(timer, view_loading, now); };
}

constexpr auto refused = LoadFailureKind::ConnectionRefused;
constexpr auto toggle = FailurePageRequest::ToggleAutomaticRetries;
constexpr auto try_again = FailurePageRequest::TryAgain;
// A std::string copy of login, because the expected texts are joined with + and a string_view does
// not join with a literal that way.
std::string const login_url(login);

// The method decides how a try is made and so which command a story expects: Probe asks in the
// background and leaves the page on show, Navigation loads the address in the view itself.
struct Story {
    char const* name;
    TryMethod method;
    std::vector<Step> steps;
};

void run(Story const& story)
{
    SCOPED_TRACE(story.name);
    // Each story gets a new object, so no failure count or stopped state leaks from one story into
    // the next.
    LoadRecovery recovery(UiLanguage::English, story.method);
    // Monday 4 January 2027, 12:00:00 UTC; each step is a second later.
    Time now = Time(seconds(1799064000));
    for (std::size_t i = 0; i < story.steps.size(); ++i) {
        // Steps are counted from 1 in the failure message, as a reader counts them in the list.
        // After one wrong step the rest still run, so look at the first reported step; later ones
        // may only follow from it.
        SCOPED_TRACE("step " + std::to_string(i + 1));
        EXPECT_EQ(summary(story.steps[i].event(recovery, now)), story.steps[i].expected);
        // The clock moves one second per step whatever wait was commanded; "retry(4)" is followed
        // by fired() a second later. Only a Retry-After date depends on it in the expected texts.
        // Inserting a step before such a date changes the seconds expected after it.
        now += seconds(1);
    }
}

// Failures in a row lengthen the wait: 2 s after the first, 4 s after the second. An answer of 200
// clears the count, so the next failure waits 2 s again. With Navigation a failed try brings a new
// page, with Probe only a new status on the page already shown. A try that ends in
// NotANetworkFailure does not count, so its wait stays at 2 s.
TEST(LoadRecovery, TheUnreachablePageTriesAgainOnTheScheduleUntilThePageIsBack)
{
    std::vector<Story> const stories = {
        { "in the background, page on show", TryMethod::Probe,
            {
                { started(), "slow(10)" },
                { failed(refused), "stop-slow page(Trying again in 2 s…) retry(2)" },
                { shown(), "status(Trying again in 2 s…)" },
                { fired(), "stop-retry status(Trying again now…) probe(" + login_url + ")" },
                { probed(refused), "retry(4) status(Trying again in 4 s…)" },
                { fired(), "stop-retry status(Trying again now…) probe(" + login_url + ")" },
                { probed(LoadFailureKind::ServerAnswered), "navigate(" + login_url + ")" },
                // The view's own load of the page that is back: no slow line for it.
                { started(), "" },
                { answered(200), "stop-retry" },
                // A later failure starts the schedule again.
                { failed(refused), "page(Trying again in 2 s…) retry(2)" },
            } },
        { "by navigation, \"Trying\" shown on the same page", TryMethod::Navigation,
            {
                { failed(refused), "page(Trying again in 2 s…) retry(2)" },
                { shown(), "status(Trying again in 2 s…)" },
                { fired(), "stop-retry status(Trying again now…) navigate(" + login_url + ")" },
                { started(), "" },
                { failed(LoadFailureKind::TimedOut), "page(Trying again in 4 s…) retry(4)" },
                { shown(), "status(Trying again in 4 s…)" },
                { fired(), "stop-retry status(Trying again now…) navigate(" + login_url + ")" },
                { answered(200), "stop-retry" },
                { fired(), "" },
            } },
        { "a try of ours that goes nowhere comes again after the same wait", TryMethod::Navigation,
            {
                { failed(refused), "page(Trying again in 2 s…) retry(2)" },
                { shown(), "status(Trying again in 2 s…)" },
                { fired(), "stop-retry status(Trying again now…) navigate(" + login_url + ")" },
                { failed(LoadFailureKind::NotANetworkFailure),
                    "engine retry(2) status(Trying again in 2 s…)" },
            } },
    };
    for (Story const& story : stories)
        run(story);
}

// When the timer fires while the view is loading something else, the same wait is set again and
// the status is left alone. The count must not move: the next real failure has to give 4 s, where
// a counted postponement would give 8 s.
TEST(LoadRecovery, ALoadAlreadyUnderWayPostponesTheTryWithoutCountingAFailure)
{
    for (TryMethod method : { TryMethod::Probe, TryMethod::Navigation }) {
        // Only the last command differs between the two methods, so the rest of the story can be
        // shared.
        std::string const tried
            = method == TryMethod::Probe ? "probe(" + login_url + ")" : "navigate(" + login_url + ")";
        run({ "a reload under way", method,
            {
                { failed(refused), "page(Trying again in 2 s…) retry(2)" },
                { shown(), "status(Trying again in 2 s…)" },
                { fired(RecoveryTimer::NextTry, true), "retry(2)" },
                { fired(RecoveryTimer::NextTry, false), "stop-retry status(Trying again now…) " + tried },
                // The second failure in a row, not the third.
                { method == TryMethod::Probe
                        ? Step { probed(refused), "retry(4) status(Trying again in 4 s…)" }
                        : Step { failed(refused), "page(Trying again in 4 s…) retry(4)" } },
            } });
    }
    // While our page is still on its way the view is loading it: the try goes ahead.
    run({ "our page on its way", TryMethod::Probe,
        {
            { failed(refused), "page(Trying again in 2 s…) retry(2)" },
            { fired(RecoveryTimer::NextTry, true), "stop-retry probe(" + login_url + ")" },
        } });
}

// Stopping is a state that outlasts single tries. While stopped, neither a timer nor the returning
// network starts anything; Try again makes one try, and its failure goes back to "stopped" without
// a new wait. Starting again tries at once. Stopping during a probe cancels it, and an answer that
// still arrives is ignored.
TEST(LoadRecovery, TheUserStopsAndStartsTheRetriesAndTriesAgain)
{
    std::vector<Story> const stories = {
        { "stop, then nothing tries by itself, start tries at once", TryMethod::Probe,
            {
                { failed(refused), "page(Trying again in 2 s…) retry(2)" },
                // Buttons before the page has loaded do not count.
                { pressed(toggle), "" },
                { shown(), "status(Trying again in 2 s…)" },
                { pressed(toggle), "stop-retry status(Automatic retries are stopped.)" },
                { fired(), "" },
                { network_back(), "" },
                { pressed(try_again), "stop-retry status(Trying again now…) probe(" + login_url + ")" },
                { probed(refused), "stop-retry status(Automatic retries are stopped.)" },
                { pressed(toggle), "stop-retry status(Trying again now…) probe(" + login_url + ")" },
                // Stopped while a try is under way: the try is called off.
                { pressed(toggle), "stop-retry status(Automatic retries are stopped.) cancel-probe" },
                { probed(LoadFailureKind::ServerAnswered), "" },
            } },
        { "a failure while stopped keeps them stopped", TryMethod::Navigation,
            {
                { failed(refused), "page(Trying again in 2 s…) retry(2)" },
                { shown(), "status(Trying again in 2 s…)" },
                { pressed(toggle), "stop-retry status(Automatic retries are stopped.)" },
                { pressed(try_again), "stop-retry status(Trying again now…) navigate(" + login_url + ")" },
                { failed(refused), "page(Automatic retries are stopped.) stop-retry" },
                { shown(), "status(Automatic retries are stopped.)" },
                // Another page that arrives ends the failure, and with it the stop.
                { answered(200), "stop-retry" },
                { failed(refused), "page(Trying again in 2 s…) retry(2)" },
            } },
    };
    for (Story const& story : stories)
        run(story);
}

// The returning network skips the wait and also resets the count: the failure after it gives 2 s,
// not 8 s. While a try is already under way the report is dropped altogether, reset included,
// which is why the probe refused right after it still gives 4 s.
TEST(LoadRecovery, TheNetworkBackTriesAtOnceAndStartsTheScheduleAgain)
{
    run({ "network back", TryMethod::Probe,
        {
            { failed(LoadFailureKind::NoNetwork), "page(Trying again in 2 s…) retry(2)" },
            { shown(), "status(Trying again in 2 s…)" },
            { fired(), "stop-retry status(Trying again now…) probe(" + login_url + ")" },
            // A try is under way already.
            { network_back(), "" },
            { probed(refused), "retry(4) status(Trying again in 4 s…)" },
            { network_back(), "stop-retry status(Trying again now…) probe(" + login_url + ")" },
            { probed(refused), "retry(2) status(Trying again in 2 s…)" },
        } });
    // Nothing to recover: the report changes nothing.
    run({ "nothing failed", TryMethod::Probe, { { network_back(), "" }, { fired(), "" } } });
}

// The site's own error page is left in place and the retry state goes into a bar above it. The
// first wait comes from Retry-After, and that answer counts as the first failure, so the next wait
// is the schedule's second one, 4 s. An answer with an empty body has nothing to leave on show, so
// our page replaces it and the bar is hidden.
TEST(LoadRecovery, ASitesOwnOutagePageStaysUnderOurBarUntilAnotherAnswerReplacesIt)
{
    // Left open on purpose: each step adds its own wait and the button, as in "2 min.|Try now)".
    std::string const bar_in = "bar(The service is unavailable for now. The program will try again in ";
    std::string const bar_trying = "bar(The service is unavailable for now. Trying again now…|Try now)";
    std::vector<Story> const stories = {
        { "with Retry-After, then the schedule", TryMethod::Probe,
            {
                { started(), "slow(10)" },
                { answered(503), "stop-slow learn" },
                { learned(AnswerBody::NotEmpty, "120"), "retry(120) " + bar_in + "2 min.|Try now)" },
                { bar_pressed(), "stop-retry " + bar_trying + " probe(" + login_url + ")" },
                { probed(LoadFailureKind::ServiceErrorWithPage), "retry(4) " + bar_in + "4 s.|Try now)" },
                { fired(), "stop-retry " + bar_trying + " probe(" + login_url + ")" },
                { probed(LoadFailureKind::ServerAnswered), "navigate(" + login_url + ")" },
                { answered(200), "stop-retry hide-bar" },
            } },
        { "a Retry-After date, counted on the clock", TryMethod::Navigation,
            {
                { answered(502), "learn" },
                // Sent at 12:00:01 for 12:02:00.
                { learned(AnswerBody::NotEmpty, "Mon, 04 Jan 2027 12:02:00 GMT"),
                    "retry(119) " + bar_in + "2 min.|Try now)" },
                { fired(), "stop-retry " + bar_trying + " navigate(" + login_url + ")" },
                { started(), "" },
                { answered(503), "learn" },
                { learned(AnswerBody::NotEmpty), "retry(4) " + bar_in + "4 s.|Try now)" },
                // The same answer with no page of its own: ours takes over, and the bar goes.
                { fired(), "stop-retry " + bar_trying + " navigate(" + login_url + ")" },
                { answered(504), "learn" },
                { learned(AnswerBody::Empty), "page(Trying again in 8 s…) retry(8) hide-bar" },
            } },
        { "an answer that is no longer awaited", TryMethod::Probe,
            {
                { answered(503), "learn" },
                { started(), "slow(10)" },
                { learned(AnswerBody::NotEmpty), "" },
            } },
    };
    for (Story const& story : stories)
        run(story);
}

// Only 502, 503 and 504 from the hosted application are looked at. A plain 500 and a 404 are left
// alone, and so is a 503 from another site.
TEST(LoadRecovery, WhichAnswersAreLookedAtIsDecidedHere)
{
    struct Case {
        int status;
        FailedPage page;
        bool looked_at;
    };
    // clang-format off
    constexpr Case cases[] = {
        { 502, FailedPage::HostedApplication, true },
        { 503, FailedPage::HostedApplication, true },
        { 504, FailedPage::HostedApplication, true },
        { 200, FailedPage::HostedApplication, false },
        { 0,   FailedPage::HostedApplication, false },
        { 404, FailedPage::HostedApplication, false },
        { 500, FailedPage::HostedApplication, false },
        { 503, FailedPage::OtherWebSite,      false },
        { 503, FailedPage::NotAWebPage,       false },
    };
    // clang-format on
    for (Case const& c : cases) {
        SCOPED_TRACE(c.status);
        // A new object per row keeps an answer already awaited from one row from affecting the
        // next.
        LoadRecovery recovery(UiLanguage::English, TryMethod::Probe);
        // The rule is checked twice, through the command that the object gives and through the
        // free function, so that the two cannot drift apart.
        EXPECT_EQ(recovery.page_answered(login, c.page, c.status, Time()).learn_answer, c.looked_at);
        EXPECT_EQ(answer_is_looked_at(c.status, c.page), c.looked_at);
    }
}

// Automatic tries belong to the hosted application. A failure elsewhere shows our page without
// them and ends those that were waiting, so the old timer finds nothing to do. A rejected
// certificate also ends them, since it gets a page of its own. A load that failed for no network
// reason is left to the engine.
TEST(LoadRecovery, FailuresOfOtherKindsAndPages)
{
    std::vector<Story> const stories = {
        { "another site: our page, no tries", TryMethod::Probe,
            {
                { started(elsewhere, FailedPage::OtherWebSite), "" },
                { failed(refused, FailedPage::OtherWebSite), "page(?) stop-retry" },
                { shown(), "" },
                { fired(), "" },
                { network_back(), "" },
                { pressed(toggle), "" },
                // The user's Try again still asks, and opens the site once it answers.
                { pressed(try_again), "stop-retry probe(https://elsewhere.example/)" },
                { probed(LoadFailureKind::ServerAnswered), "navigate(https://elsewhere.example/)" },
            } },
        { "another site's failure ends the hosted page's tries", TryMethod::Probe,
            {
                { failed(refused), "page(Trying again in 2 s…) retry(2)" },
                { failed(refused, FailedPage::OtherWebSite), "page(?) stop-retry" },
                { fired(), "" },
            } },
        { "certificate, stopped load", TryMethod::Probe,
            {
                { failed(refused), "page(Trying again in 2 s…) retry(2)" },
                { failed(LoadFailureKind::CertificateRejected), "certificate stop-retry" },
                { fired(), "" },
                { failed(LoadFailureKind::NotANetworkFailure), "engine" },
            } },
    };
    for (Story const& story : stories)
        run(story);
}

// The ten-second timer runs only for a hosted load that has not been answered yet. Firing shows
// the bar once; an answer, a failure or the bar's button takes it away. After a 200, further loads
// start no timer, and moving to another site stops the one that is running.
TEST(LoadRecovery, ASlowServiceIsSaidAfterTenSecondsWithTryAgain)
{
    std::string const slow_bar = "bar(The service is taking longer than usual|Try again)";
    std::vector<Story> const stories = {
        { "slow, then Try again", TryMethod::Navigation,
            {
                { started(), "slow(10)" },
                { fired(RecoveryTimer::SlowService), slow_bar },
                { fired(RecoveryTimer::SlowService), "" },
                { bar_pressed(), "stop-slow hide-bar navigate(" + login_url + ")" },
                { started(), "slow(10)" },
                { fired(RecoveryTimer::SlowService), slow_bar },
                { answered(200), "stop-slow hide-bar" },
            } },
        { "answered in time: the application's later loads are its own", TryMethod::Probe,
            {
                { started(), "slow(10)" },
                { answered(200), "stop-slow" },
                { fired(RecoveryTimer::SlowService), "" },
                { started(), "" },
                { fired(RecoveryTimer::SlowService), "" },
            } },
        { "slow, then failed", TryMethod::Probe,
            {
                { started(), "slow(10)" },
                { fired(RecoveryTimer::SlowService), slow_bar },
                { failed(refused), "stop-slow page(Trying again in 2 s…) retry(2) hide-bar" },
            } },
        { "not for other sites", TryMethod::Probe,
            {
                { started(), "slow(10)" },
                { started(elsewhere, FailedPage::OtherWebSite), "stop-slow" },
                { fired(RecoveryTimer::SlowService), "" },
                { bar_pressed(), "" },
            } },
    };
    for (Story const& story : stories)
        run(story);
}

TEST(LoadRecovery, ThePageAndTheBarSpeakTheUsersLanguage)
{
    // Made directly rather than through run, because summary picks out only the English retry
    // line.
    LoadRecovery recovery(UiLanguage::Arabic, TryMethod::Probe);
    RecoveryCommands const page = recovery.load_failed(
        login, FailedPage::HostedApplication, refused, NetworkState::Available, Time());
    ASSERT_FALSE(page.show_page.empty());
    EXPECT_NE(page.show_page.find("lang=\"ar\""), std::string::npos);
    // Needed before answer_learned: without an answer being awaited, what was learned is ignored
    // and no bar would come.
    recovery.page_answered(login, FailedPage::HostedApplication, 503, Time());
    RecoveryCommands const bar
        = recovery.answer_learned(AnswerBody::NotEmpty, "30", NetworkState::Available, Time());
    // An assertion that ends the test, since the lines below read through the optional.
    ASSERT_TRUE(bar.show_bar);
    EXPECT_EQ(bar.show_bar->text, "الخدمة غير متاحة حاليًا. سيعيد البرنامج المحاولة بعد 30 ث.");
    EXPECT_EQ(bar.show_bar->button, "حاول الآن");
    // With the site's own outage page on show there is no address of ours to reload. Once the load
    // has failed and our page takes over, reload_url gives the address that failed, not that of
    // our page.
    EXPECT_EQ(recovery.reload_url(), std::nullopt);
    recovery.load_failed(login, FailedPage::HostedApplication, refused, NetworkState::Available, Time());
    EXPECT_EQ(recovery.reload_url(), login_url);
}

// Up to 59 s the wait is given in seconds; from 60 s on, in minutes, rounded up so that the words
// do not promise a try too early: 61 s becomes "2 min". A negative wait, for a moment already
// past, is shown as 0.
TEST(LoadRecovery, WaitWordsRoundUpToWholeMinutes)
{
    EXPECT_EQ(wait_words(seconds(0), UiLanguage::English), "0 s");
    EXPECT_EQ(wait_words(seconds(59), UiLanguage::English), "59 s");
    EXPECT_EQ(wait_words(seconds(60), UiLanguage::English), "1 min");
    EXPECT_EQ(wait_words(seconds(61), UiLanguage::English), "2 min");
    EXPECT_EQ(wait_words(seconds(-5), UiLanguage::Arabic), "0 ث");
}

}
}
