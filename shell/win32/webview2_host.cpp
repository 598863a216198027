/*
 * Starts, runs and tears down one WebView2 web view inside a native parent window. Start-up is a
 * chain of asynchronous steps: environment, controller, settings, bridge script, handlers, then
 * the page; the first two run against a deadline, and m_start decides whether a failed one is
 * tried again. m_state gates the rest: page commands work only while Up, and an exit of the
 * browser process takes the host from Up back through Creating with a recovery plan. Runtime
 * callbacks reach the host through weak references to m_self, and attempt numbers tell a late
 * answer from the awaited one. Once Up, the host answers requests for the app origin and passes
 * page messages on.
 */
#include "shell/win32/webview2_host.h"

#include "shell/bridge/bridge_script.h"
#include "shell/desktop/loading_backdrop.h"
#include "shell/desktop/site_origin.h"
#include "shell/win32/hosted_site.h"
#include "shell/win32/start_failure_dialog.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/history_guard.h"
#include "shell/win32/webview2_message_bound.h"
#include "shell/win32/wide_text.h"

#include <shlwapi.h>

#include <algorithm>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using ControllerCompletedHandler
    = Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using AddScriptCompletedHandler
    = Callback<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;
using WebResourceRequestedHandler = Callback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
    ICoreWebView2WebResourceRequestedEventArgs*>;
using WebMessageReceivedHandler = Callback<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
    ICoreWebView2WebMessageReceivedEventArgs*>;
using NewWindowRequestedHandler = Callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
    ICoreWebView2NewWindowRequestedEventArgs*>;
using PermissionRequestedHandler = Callback<ICoreWebView2PermissionRequestedEventHandler, ICoreWebView2*,
    ICoreWebView2PermissionRequestedEventArgs*>;
using NavigationStartingHandler = Callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
    ICoreWebView2NavigationStartingEventArgs*>;
using ContentLoadingHandler = Callback<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
    ICoreWebView2ContentLoadingEventArgs*>;

// The hint about the data folder is added only when start_failure_of classes the result as
// DataFolderInUse; otherwise the text is the plain HRESULT report.
std::string controller_failure_text(HRESULT result)
{
    std::string text = hresult_text("creating the WebView2 controller", result);
    if (start_failure_of(result) == StartFailure::DataFolderInUse)
        text += ": the web engine's data folder is in use by a browser process started with other settings";
    return text;
}

// Both texts spell the limit out as 20 s, so changing start_step_limit stops the build until they
// are changed with it.
static_assert(start_step_limit == std::chrono::seconds(20), "the reports below name the limit");
constexpr char const* never_completed_environment
    = "the WebView2 environment was not created within 20 s, twice";
constexpr char const* never_completed_controller
    = "the WebView2 controller was not created within 20 s, twice";

// A start-up failure on its way to the user and the fatal report.
struct PendingFailure {
    // May be empty; the posted task in fail() tests it before the call.
    std::function<void(std::string const&)> on_failed;
    std::string error;
    std::string program_name;
    // Set only when the failure dialog is to be shown; without a value the error goes to on_failed
    // alone.
    std::optional<StartFailureReport> told;
};

}

// setup is moved into m_setup, so the initialisers after it read m_setup and not the parameter.
// m_self holds a pointer to this host without owning it: callbacks keep a weak_ptr to it, and
// their lock() fails once the destructor has reset it.
WebView2Host::WebView2Host(HWND parent, WindowRecord const& record, WebView2Setup setup)
    : m_parent(parent)
    , m_record(record)
    , m_setup(std::move(setup))
    , m_self(std::make_shared<WebView2Host*>(this))
    , m_close_flow(m_setup.app_origin, m_setup.close_window)
    , m_script_dialogs(parent, m_setup.program_name, m_setup.app_origin,
          ScriptDialogs::LeavePromptWatch {
              .shown = [this] { m_close_flow.leave_prompt_shown(); },
              .answered = [this](bool leave) { m_close_flow.leave_prompt_answered(leave); },
          })
    , m_loading_backdrop(loading_backdrop_for(record), m_setup.end_loading_backdrop)
    , m_download_starts(
          [this](DownloadQuestion const& question) {
              return ask_to_download_in_task_dialog(m_parent, m_setup.program_name, question);
          },
          // A download may end after its window has gone.
          [self = std::weak_ptr<WebView2Host*>(m_self)](
              DownloadOutcome outcome, std::wstring const& path, std::optional<DownloadFailure> failure) {
              // The notice window is made in attach_handlers(), so the pointer is tested as well
              // as the host.
              if (auto alive = self.lock(); alive && (*alive)->m_download_notice)
                  (*alive)->m_download_notice->add_line(outcome, path, failure);
          })
    , m_process_failures(ProcessFailureSetup {
          .app_origin = m_setup.app_origin,
          .start_url = m_setup.start_url,
          .window = parent,
          .program_name = m_setup.program_name,
          .renew_web_view =
              [self = std::weak_ptr<WebView2Host*>(m_self)](ProcessFailurePlan plan) {
                  if (auto alive = self.lock())
                      (*alive)->renew_after_browser_exit(std::move(plan));
              },
      })
{
}

// Returns a host whose start has only been requested: the page opens later, from
// on_script_added(), and a failure reaches m_setup.on_failed through a posted task. Until the
// state is Up, calls such as post_json() or reload() do nothing.
std::unique_ptr<WebView2Host> WebView2Host::create(
    HWND parent, WindowRecord const& record, WebView2Setup setup)
{
    std::unique_ptr<WebView2Host> host(new WebView2Host(parent, record, std::move(setup)));
    host->begin_step(StartStep::Environment);
    host->request_environment(false);
    return host;
}

// Makes the host for a window that a page asked for. It skips the environment step by sharing the
// opener's environment, and it owns the request until that is completed or refused. A host is
// returned even when there is no environment; the failure is then reported from the message loop.
std::unique_ptr<WebView2Host> WebView2Host::create_for_request(HWND parent, WindowRecord const& record,
    WebView2Setup setup, ComPtr<ICoreWebView2Environment> opener_environment, NewWindowRequest request)
{
    std::unique_ptr<WebView2Host> host(new WebView2Host(parent, record, std::move(setup)));
    // Stored before anything can fail, because fail() and close() refuse whatever request they
    // find here and the opener would otherwise get no answer.
    host->m_request.emplace(std::move(request));
    host->m_opened_by_page = true;
    // The opener's environment or none: a second try in a new one could not take the page.
    host->m_start = WebViewStart(false);
    if (!opener_environment) {
        host->fail(hresult_text("creating the WebView2 environment", E_POINTER), E_POINTER);
        return host;
    }
    host->m_environment = std::move(opener_environment);
    host->begin_step(StartStep::WebView);
    host->create_controller();
    return host;
}

// close() runs first, while the members it uses are intact; dropping m_self afterwards makes
// lock() fail in callbacks still held by the runtime, a timer or a posted task.
WebView2Host::~WebView2Host()
{
    close();
    m_self.reset();
}

// Tears the host down from whatever state it is in. A second call returns at once, so an explicit
// close followed by the destructor does the work a single time.
void WebView2Host::close()
{
    if (m_state == State::Closed)
        return;
    // Set before the teardown, so that a callback arriving during it finds the host closed:
    // resize(), moved() and on_environment() all test the state.
    m_state = State::Closed;
    // Detached here and not in release_web_view(), because a renewal also releases the web view
    // and still needs this object to carry out its plan.
    m_process_failures.detach();
    m_recovery.reset();
    m_start_timer.stop();
    m_renewal_timer.stop();
    // The member is emptied before the call, so the removal runs once even if the call leads back
    // here.
    if (m_stop_waiting_for_exit)
        std::exchange(m_stop_waiting_for_exit, nullptr)();
    m_exited_environment.reset();
    // A request is still held only if its window never came up; on_script_added() drops it after
    // completing it.
    if (m_request)
        m_request->refuse();
    m_request.reset();
    release_web_view(true);
}

// Lets go of the web view and everything attached to it, leaving the host able to make another.
// Helpers and subscriptions go first, while the pointers they were attached to are still held,
// then the web view, the controller and the environment. m_download_notice is left alone, so its
// window outlives a renewal. close_controller is false when the browser process has already taken
// the controller down.
void WebView2Host::release_web_view(bool close_controller)
{
    m_certificate_errors.detach();
    m_failed_loads.detach();
    m_download_starts.detach();
    m_close_flow.detach();
    m_script_dialogs.detach();
    m_context_menus.detach();
    m_accelerators.detach();
    m_loading_backdrop.detach();
    m_site_bar.reset();
    m_load_progress.reset();
    // Each entry pairs a remove_ method of ICoreWebView2 with its token. Taking the list out
    // leaves it empty, so no token is removed twice, and with no web view there are no entries to
    // walk.
    for (auto const& [remove, token] : std::exchange(m_subscriptions, {}))
        (m_webview.get()->*remove)(token);
    for (auto& detach : std::exchange(m_detach, {}))
        detach();
    m_webview.reset();
    if (m_controller && close_controller)
        m_controller->Close();
    m_controller.reset();
    m_environment.reset();
}

// Begins replacing the web view after its browser process has exited, keeping the window. Only a
// host that is Up follows; a second report finds the state at Creating and is dropped.
void WebView2Host::renew_after_browser_exit(ProcessFailurePlan plan)
{
    if (m_state != State::Up)
        return;
    // The handlers' removal fails on a closed web view, as documented, and changes nothing;
    // the controller is not closed again.
    ComPtr<ICoreWebView2Environment> dead = m_environment;
    // This resets m_environment, which is why the copy in dead is taken first: its exit has still
    // to be awaited.
    release_web_view(false);
    m_state = State::Creating;
    // A value here marks the start as a renewal: fail() then retries instead of giving up, and
    // on_script_added() carries out the plan instead of opening the start URL.
    m_recovery = std::move(plan);
    wait_for_engine_exit(std::move(dead));
}

// Arranges for engine_exited() to run by one of three ways: the runtime's event, the timer when no
// event comes, or a direct call when the event cannot be subscribed to.
void WebView2Host::wait_for_engine_exit(ComPtr<ICoreWebView2Environment> dead)
{
    // Microsoft's reference for BrowserProcessExited (ICoreWebView2Environment5, SDK
    // 1.0.992.28): a new environment for the same data folder is made once every process of
    // the old one has gone. Runtimes without it are not waited for; one that never reports is
    // waited for engine_exit_wait_limit.
    auto dead5 = dead ? dead.query<ICoreWebView2Environment5>(iid_environment5) : nullptr;
    std::weak_ptr<WebView2Host*> self = m_self;
    auto exited = Callback<ICoreWebView2BrowserProcessExitedEventHandler, ICoreWebView2Environment*,
        ICoreWebView2BrowserProcessExitedEventArgs*>::make(iid_browser_process_exited_handler,
        [self](ICoreWebView2Environment*, ICoreWebView2BrowserProcessExitedEventArgs*) {
            // Posted, so that engine_exited() removes this handler from the message loop and not
            // from inside the handler's own call.
            post_task([self] {
                if (auto alive = self.lock())
                    (*alive)->engine_exited();
            });
            return S_OK;
        });
    EventToken token {};
    // Stored before the early call below, since engine_exited() takes the environment from here.
    // dead5 was queried above because dead is empty after this move.
    m_exited_environment = std::move(dead);
    if (!dead5 || FAILED(dead5->add_BrowserProcessExited(exited.get(), &token)))
        return engine_exited();
    // The closure holds its own reference to the environment, so the token can be removed whenever
    // the wait ends.
    m_stop_waiting_for_exit = [dead5, token] { dead5->remove_BrowserProcessExited(token); };
    m_renewal_timer.start(engine_exit_wait_limit, [self] {
        if (auto alive = self.lock())
            (*alive)->engine_exited();
    });
}

// Ends the wait, whichever of the event and the timer comes first. That call empties both members,
// so the later one finds neither and returns; close() empties them too, which makes a task already
// posted harmless. When the event could not be subscribed to, only m_exited_environment is set,
// and that is enough to go on.
void WebView2Host::engine_exited()
{
    if (m_stop_waiting_for_exit)
        std::exchange(m_stop_waiting_for_exit, nullptr)();
    else if (!m_exited_environment)
        return;
    m_renewal_timer.stop();
    acquire_new_environment(std::exchange(m_exited_environment, nullptr));
}

// Starts a renewal from the environment step with the start bookkeeping reset, so earlier tries do
// not count against it. Used after the exit of the browser process and again by the retry timer in
// fail().
void WebView2Host::acquire_new_environment(ComPtr<ICoreWebView2Environment> dead)
{
    m_start.restart();
    begin_step(StartStep::Environment);
    // The number travels with the callback; on_environment() accepts an answer only if no later
    // request has been made.
    unsigned const attempt = ++m_environment_attempt;
    std::weak_ptr<WebView2Host*> self = m_self;
    m_setup.environment.replace(
        dead, [self, attempt](HRESULT result, ComPtr<ICoreWebView2Environment> environment) {
            if (auto alive = self.lock())
                (*alive)->on_environment(attempt, result, std::move(environment));
        });
}

// Asks for an environment, a renewed one if fresh is true. Each request takes the next number: if
// the first try took 1 and a retry takes 2, a late answer carrying 1 is dropped in
// on_environment(). m_generation is the one recorded at the last accepted answer.
void WebView2Host::request_environment(bool fresh)
{
    unsigned const attempt = ++m_environment_attempt;
    std::weak_ptr<WebView2Host*> self = m_self;
    auto ready = [self, attempt](HRESULT result, ComPtr<ICoreWebView2Environment> environment) {
        if (auto alive = self.lock())
            (*alive)->on_environment(attempt, result, std::move(environment));
    };
    if (fresh)
        m_setup.environment.renew(m_generation, std::move(ready));
    else
        m_setup.environment.acquire(std::move(ready));
}

// m_start records the step and returns its deadline, and the timer is set to that, so both work
// from the same instant.
void WebView2Host::begin_step(StartStep step) { arm_start_timer(m_start.began(step, StartClock::now())); }

// Rounds up to whole milliseconds so that rounding does not make the timer fire early: 3.4 ms left
// becomes 4 ms. A deadline already past gives zero or less and is raised to 1 ms, so it is still
// handled from the timer and not inside this call.
void WebView2Host::arm_start_timer(StartClock::time_point deadline)
{
    auto const wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - StartClock::now());
    std::weak_ptr<WebView2Host*> self = m_self;
    m_start_timer.start(std::max(wait, std::chrono::milliseconds(1)), [self] {
        if (auto alive = self.lock())
            (*alive)->on_start_deadline();
    });
}

// A step that never answered has no HRESULT, so S_OK is passed as the code and the text is chosen
// by the step. What kind of failure it was comes from the decision.
void WebView2Host::on_start_deadline()
{
    if (m_state == State::Creating)
        follow(m_start.deadline_passed(StartClock::now()), S_OK,
            m_start.step() == StartStep::Environment ? never_completed_environment
                                                     : never_completed_controller);
}

// Takes a step that answered with an error, as opposed to one that ran out of time. The timer is
// stopped first, so the same try is not also counted as a missed deadline.
void WebView2Host::step_failed(HRESULT result, std::string const& error)
{
    m_start_timer.stop();
    follow(m_start.failed(start_failure_of(result), StartClock::now()), result, error);
}

// Carries out what m_start decided, for errors and missed deadlines alike. code and error are used
// only when giving up.
void WebView2Host::follow(StartDecision const& decision, HRESULT code, std::string const& error)
{
    switch (decision.action) {
    case StartAction::Wait:
        // Rearmed only while a step is still awaited; otherwise the timer would run for nothing.
        if (m_start.waiting())
            arm_start_timer(decision.deadline);
        return;
    case StartAction::TryAgain:
        // Whatever the abandoned try still completes is stale: a web view it brings is closed.
        ++m_controller_attempt;
        // Both steps are done again from the environment on, even if only the controller failed,
        // so the old environment is let go.
        m_environment.reset();
        // The decision already carries the new deadline. It is armed before the request, because
        // an answer given at once begins the next step, whose later deadline must not be
        // overwritten.
        arm_start_timer(decision.deadline);
        return request_environment(true);
    case StartAction::GiveUp:
        return fail(error, code, decision.failure);
    }
}

// Ends a start that cannot go on, in one of two ways. During a renewal the host stays at Creating
// and tries again after a wait; on a first start it becomes Failed, refuses a pending request and
// reports. failure, when given, takes precedence over the kind derived from code, which a timeout
// needs because its code is S_OK.
void WebView2Host::fail(std::string const& error, HRESULT code, std::optional<StartFailure> failure)
{
    m_start_timer.stop();
    if (m_state == State::Creating && m_recovery) {
        // A web view made anew after the browser process exited: the window stays, and the
        // web view is tried again at the renewal's own pace (shell/desktop/web_view_renewal.h).
        ComPtr<ICoreWebView2Environment> dead = m_environment;
        // Whatever the failed try had already made is closed. m_recovery stays set, so a later try
        // that succeeds still carries out the plan.
        release_web_view(true);
        std::weak_ptr<WebView2Host*> self = m_self;
        // The wait comes from m_renewal, which is told of success only in on_script_added(). The
        // state is tested again when the timer fires, since the host may have been closed
        // meanwhile.
        m_renewal_timer.start(m_renewal.next_wait(), [self, dead] {
            if (auto alive = self.lock(); alive && (*alive)->m_state == State::Creating)
                (*alive)->acquire_new_environment(dead);
        });
        return;
    }
    // Only while the web view is being made: afterwards it is up (or gone) and a late
    // report changes nothing.
    if (m_state != State::Creating)
        return;
    m_state = State::Failed;
    if (m_request)
        m_request->refuse();
    m_request.reset();
    // Reported from the message loop, never from inside create() or a runtime callback. A
    // user started from the desktop sees no standard error: the program's own dialog says it
    // first, once a run, and the report follows even if the window was closed meanwhile.
    auto pending = std::make_shared<PendingFailure>(
        PendingFailure { std::move(m_setup.on_failed), error, m_setup.program_name, std::nullopt });
    // The order of the test matters: a window opened by a page stops at the first half, so it
    // shows no dialog and does not use up the run's single report.
    if (!m_opened_by_page && m_setup.environment.take_start_failure_report())
        pending->told = StartFailureReport { failure.value_or(start_failure_of(code)),
            m_setup.environment.data_folder(), code };
    post_task([pending] {
        if (pending->told)
            show_start_failure_dialog(pending->program_name, *pending->told);
        if (pending->on_failed)
            pending->on_failed(pending->error);
    });
}

// Receives the answer to request_environment() or acquire_new_environment(). An outdated attempt,
// or a host no longer in Creating, leaves everything untouched.
void WebView2Host::on_environment(
    unsigned attempt, HRESULT result, ComPtr<ICoreWebView2Environment> environment)
{
    if (attempt != m_environment_attempt || m_state != State::Creating)
        return;
    // Recorded even when the result is a failure, so that a following renew() names the generation
    // this try was answered with.
    m_generation = m_setup.environment.generation();
    if (FAILED(result) || !environment) {
        // Success without an object would otherwise be reported with a success code; E_POINTER
        // stands in for it, here and in the controller steps.
        HRESULT const failure = FAILED(result) ? result : E_POINTER;
        return step_failed(failure, hresult_text("creating the WebView2 environment", failure));
    }
    m_start.completed();
    m_environment = std::move(environment);
    begin_step(StartStep::WebView);
    create_controller();
}

// Needs m_environment to be set. The completion can arrive after a retry, a close or the end of
// the host, so it carries its attempt number.
void WebView2Host::create_controller()
{
    unsigned const attempt = ++m_controller_attempt;
    std::weak_ptr<WebView2Host*> self = m_self;
    auto handler = ControllerCompletedHandler::make(iid_controller_completed_handler,
        [self, attempt](HRESULT result, ICoreWebView2Controller* controller) {
            // The runtime lends the pointer for the length of the call, so a reference is taken
            // before it is stored or closed.
            auto const made = ComPtr<ICoreWebView2Controller>::retain(controller);
            if (auto alive = self.lock())
                (*alive)->on_controller(attempt, result, made);
            else if (made)
                made->Close();
            return S_OK;
        });
    HRESULT const started = m_environment->CreateCoreWebView2Controller(m_parent, handler.get());
    // A refusal on the spot takes the same route as a failed completion, so it too may be tried
    // again.
    if (FAILED(started))
        controller_failed(started);
}

void WebView2Host::controller_failed(HRESULT result) { step_failed(result, controller_failure_text(result)); }

// Sets up the web view once its controller exists and ends by adding the bridge script, whose
// completion continues in on_script_added(). Suppose the first controller request took number 1: a
// retry raises the counter to 2 and its own request to 3, so a late completion carrying 1 is not
// current and its controller is closed.
void WebView2Host::on_controller(unsigned attempt, HRESULT result, ComPtr<ICoreWebView2Controller> controller)
{
    bool const current = attempt == m_controller_attempt && m_state == State::Creating && !m_controller;
    if (!current) {
        // A completion this host no longer waits for: a web view nobody shows is closed.
        if (controller && controller.get() != m_controller.get())
            controller->Close();
        return;
    }
    if (FAILED(result) || !controller)
        return controller_failed(FAILED(result) ? result : E_POINTER);
    m_start.completed();
    // The timed part of the start ends here. Errors from now on go straight to fail() and not to
    // step_failed(), so m_start is not asked for another try.
    m_start_timer.stop();
    m_controller = std::move(controller);
    if (HRESULT got = m_controller->get_CoreWebView2(m_webview.put()); FAILED(got) || !m_webview) {
        HRESULT const failure = FAILED(got) ? got : E_POINTER;
        return fail(hresult_text("ICoreWebView2Controller::get_CoreWebView2", failure), failure);
    }

    // Settings first: a web view that takes a page's new window must have them before.
    apply_settings();
    m_loading_backdrop.hold(m_controller, m_webview);
    m_controller->put_IsVisible(TRUE);
    // Matches the visibility just set. After a renewal the old value could still be true, and
    // resize() acts only on a difference, so a web view in a minimized window would stay visible.
    m_minimized = false;
    resize();
    if (m_record.focus && m_record.focusable)
        m_controller->MoveFocus(move_focus_programmatic);
    if (m_record.drag_drop_enabled)
        take_over_drop_targets(m_parent, m_record.label, m_setup.on_drop);

    // The bridge must be in place for every document before the first one loads (and, for
    // a page's new window, before the web view is handed over).
    std::weak_ptr<WebView2Host*> self = m_self;
    std::wstring const script = to_wide(m_setup.bridge_script);
    auto added
        = AddScriptCompletedHandler::make(iid_add_script_completed_handler, [self](HRESULT result, LPCWSTR) {
              if (auto alive = self.lock())
                  (*alive)->on_script_added(result);
              return S_OK;
          });
    if (HRESULT started = m_webview->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get());
        FAILED(started))
        fail(hresult_text("AddScriptToExecuteOnDocumentCreated", started), started);
}

// The last step of the start. The order is fixed: hand the web view to the opener if a page asked
// for it, attach the handlers, become Up, and only then let content load, by completing the
// request, carrying out the recovery plan or opening the start URL.
void WebView2Host::on_script_added(HRESULT result)
{
    if (m_state != State::Creating || !m_webview)
        return;
    // A page without the bridge would be a broken page: the window is not made at all.
    if (FAILED(result))
        return fail(hresult_text("AddScriptToExecuteOnDocumentCreated", result), result);
    if (m_request) {
        if (HRESULT given = m_request->give_web_view(m_webview.get()); FAILED(given))
            return fail(hresult_text("NewWindowRequestedEventArgs::put_NewWindow", given), given);
    }
    // Handlers that act on the page's contents come after the hand-over: it replaces the
    // web view's contents.
    attach_handlers();
    m_state = State::Up;
    if (m_request) {
        // No Navigate here: the runtime loads the address the opener asked for into the web view
        // it was given.
        m_request->complete();
        m_request.reset();
        return;
    }
    if (m_recovery) {
        // Tells m_renewal that the try succeeded. The plan is taken out before it is carried out,
        // so m_recovery no longer marks this host as renewing.
        m_renewal.renewed();
        m_process_failures.carry_out(*std::exchange(m_recovery, std::nullopt));
        return;
    }
    std::wstring const start = to_wide(m_setup.start_url);
    m_webview->Navigate(start.c_str());
}

// Connects the web view to the host; runs once for every web view made, renewals included. Each
// successful add_ call stores its remove_ method and token for release_web_view(), and since
// push_back copies the token, one variable serves them all. A failed add_ call stores nothing, so
// no unset token is removed later.
void WebView2Host::attach_handlers()
{
    std::weak_ptr<WebView2Host*> self = m_self;
    ComPtr<ICoreWebView2> webview = m_webview;
    EventToken token {};

    // Where the web view and its frames may go, before anything else looks at a navigation.
    NavigationOrigins const origins { m_setup.app_origin, hosted_origin() };
    // The origins are captured by value and the host is not consulted, so navigations are still
    // judged when the host is already gone. The same holds for the frame handler below.
    auto navigations = NavigationStartingHandler::make(iid_navigation_starting_handler,
        [origins](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            guard_navigation_starting(args, NavigatingDocument::TopLevel, origins);
            return S_OK;
        });
    if (SUCCEEDED(webview->add_NavigationStarting(navigations.get(), &token)))
        m_subscriptions.push_back({ &ICoreWebView2::remove_NavigationStarting, token });
    auto frames = NavigationStartingHandler::make(iid_navigation_starting_handler,
        [origins](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            guard_navigation_starting(args, NavigatingDocument::Frame, origins);
            return S_OK;
        });
    if (SUCCEEDED(webview->add_FrameNavigationStarting(frames.get(), &token)))
        m_subscriptions.push_back({ &ICoreWebView2::remove_FrameNavigationStarting, token });
    auto documents = ContentLoadingHandler::make(
        iid_content_loading_handler, [self](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
            if (auto alive = self.lock(); alive && (*alive)->m_setup.on_document_committed)
                (*alive)->m_setup.on_document_committed();
            return S_OK;
        });
    if (SUCCEEDED(webview->add_ContentLoading(documents.get(), &token)))
        m_subscriptions.push_back({ &ICoreWebView2::remove_ContentLoading, token });
    m_site_bar = std::make_unique<SiteBarWindow>(SiteBarWindow::Setup {
        .parent = m_parent,
        .kind = m_opened_by_page ? WindowKind::OpenedByPage : WindowKind::Program,
        .app_origin = m_setup.app_origin,
        .program_name = m_setup.program_name,
        .relayout =
            [self] {
                if (auto alive = self.lock())
                    (*alive)->resize();
            },
        .close_window =
            [self] {
                if (auto alive = self.lock())
                    (*alive)->request_close();
            },
    });
    m_site_bar->attach(m_controller, webview);
    m_load_progress = std::make_unique<LoadProgressWindow>(m_parent);
    m_load_progress->attach(webview);
    // release_web_view() does not drop this window, so after a renewal the existing one is kept
    // with the lines it shows.
    if (!m_download_notice)
        m_download_notice = std::make_unique<DownloadNoticeWindow>(DownloadNoticeWindow::Setup {
            .parent = m_parent,
            .relayout =
                [self] {
                    if (auto alive = self.lock())
                        (*alive)->resize();
                },
            .focus_page =
                [self] {
                    if (auto alive = self.lock())
                        (*alive)->focus();
                },
        });
    // The bars made above take room from the page, so the bounds set in on_controller() are worked
    // out again.
    resize();

    // The app origin: every request under it is answered by the shell.
    auto resources = WebResourceRequestedHandler::make(iid_web_resource_requested_handler,
        [self](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            auto alive = self.lock();
            // S_OK without a response leaves the request to the runtime's normal handling.
            return alive ? (*alive)->serve(args) : S_OK;
        });
    if (SUCCEEDED(webview->add_WebResourceRequested(resources.get(), &token)))
        m_subscriptions.push_back({ &ICoreWebView2::remove_WebResourceRequested, token });
    // The slash before the star matters: without it a longer host name beginning with the same
    // text would match the filter too.
    std::wstring const filter = to_wide(m_setup.app_origin + "/*");
    // Every kind of resource of the app origin, for the page and its frames alone.
    add_request_filter(webview.get(), filter.c_str(), web_resource_context_all);

    auto messages = WebMessageReceivedHandler::make(iid_web_message_received_handler,
        [self](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->receive(args) : S_OK;
        });
    if (SUCCEEDED(webview->add_WebMessageReceived(messages.get(), &token)))
        m_subscriptions.push_back({ &ICoreWebView2::remove_WebMessageReceived, token });

    auto windows = NewWindowRequestedHandler::make(iid_new_window_requested_handler,
        [self](ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) {
            auto alive = self.lock();
            if (!alive)
                return args ? args->put_Handled(TRUE) : S_OK;
            return answer_new_window(
                sender, args, (*alive)->m_setup.app_origin, (*alive)->m_setup.on_new_window);
        });
    if (SUCCEEDED(webview->add_NewWindowRequested(windows.get(), &token)))
        m_subscriptions.push_back({ &ICoreWebView2::remove_NewWindowRequested, token });

    HWND const parent = m_parent;
    auto permissions = PermissionRequestedHandler::make(iid_permission_requested_handler,
        [self, parent](ICoreWebView2* sender, ICoreWebView2PermissionRequestedEventArgs* args) -> HRESULT {
            auto alive = self.lock();
            if (!alive || !(*alive)->m_setup.on_permission)
                return args ? args->put_State(PermissionState::Deny) : S_OK;
            return (*alive)->m_setup.on_permission(parent, sender, args);
        });
    if (SUCCEEDED(webview->add_PermissionRequested(permissions.get(), &token)))
        m_subscriptions.push_back({ &ICoreWebView2::remove_PermissionRequested, token });

    // Downloads (judged where they started) and certificate errors, from the runtime versions
    // that have them.
    m_download_starts.attach(webview);
    m_certificate_errors.attach(webview);

    // The window's behaviour: closing, dialogs, menus and keys.
    m_close_flow.attach(webview, m_opened_by_page ? PageCloseRequests::Followed : PageCloseRequests::Ignored);
    m_script_dialogs.attach(webview);
    // Shared by the menus and the shortcuts, so that both lead to the same perform().
    auto perform = [self](WindowAction action) {
        if (auto alive = self.lock())
            (*alive)->perform(action);
    };
    m_context_menus.attach(webview, m_environment, perform, m_setup.permission_answers);
    m_accelerators.attach(m_controller, ShortcutPermissions { .zoom = m_record.zoom_hotkeys_enabled },
        perform, [self](UINT virtual_key, bool repeated) {
            auto alive = self.lock();
            // False when the host or its notice is gone, so the key is not reported as taken.
            return alive && (*alive)->m_download_notice
                && (*alive)->m_download_notice->take_page_key(virtual_key, repeated);
        });
    m_failed_loads.attach(webview, m_parent, [self] {
        if (auto alive = self.lock())
            (*alive)->resize();
    });
    m_process_failures.attach(webview);
}

// Applies the window record and setup to a new web view. The results of the single calls are not
// checked, and without a settings object the runtime's defaults stay; neither stops the start.
void WebView2Host::apply_settings()
{
    ComPtr<ICoreWebView2Settings> settings;
    if (FAILED(m_webview->get_Settings(settings.put())) || !settings)
        return;
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsScriptEnabled(m_record.javascript_disabled ? FALSE : TRUE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_AreHostObjectsAllowed(FALSE);
    // The same field also sets pinch zoom below and the zoom shortcuts in attach_handlers(), so
    // the ways to zoom are switched together.
    settings->put_IsZoomControlEnabled(m_record.zoom_hotkeys_enabled ? TRUE : FALSE);
    settings->put_AreDevToolsEnabled(m_setup.developer_tools ? TRUE : FALSE);
    // The program's own dialogs and menus (script_dialogs.h, context_menu.h):
    // set here, before a page's new window is handed over, as Microsoft asks of every setting.
    // The menus stay on where the runtime lets the program shape them (ContextMenuRequested,
    // ICoreWebView2_11), elsewhere only with the developer tools.
    settings->put_AreDefaultScriptDialogsEnabled(FALSE);
    // With ICoreWebView2_11 present the menus are on even without developer tools; without it, and
    // with the tools off, they are off.
    bool const menus_shaped = static_cast<bool>(m_webview.query<ICoreWebView2_11>(iid_webview11));
    settings->put_AreDefaultContextMenusEnabled(menus_shaped || m_setup.developer_tools ? TRUE : FALSE);
    // Only the program's own page for a failed load, never the runtime's first (certificate
    // errors keep theirs until CertificateErrors answers them).
    settings->put_IsBuiltInErrorPageEnabled(FALSE);
    // The later settings interfaces exist from the runtime versions that introduced them.
    if (m_record.user_agent) {
        if (auto settings2 = settings.query<ICoreWebView2Settings2>(iid_settings2)) {
            std::wstring const agent = to_wide(*m_record.user_agent);
            settings2->put_UserAgent(agent.c_str());
        }
    }
    if (auto settings4 = settings.query<ICoreWebView2Settings4>(iid_settings4))
        settings4->put_IsGeneralAutofillEnabled(m_record.general_autofill_enabled ? TRUE : FALSE);
    if (auto settings5 = settings.query<ICoreWebView2Settings5>(iid_settings5))
        settings5->put_IsPinchZoomEnabled(m_record.zoom_hotkeys_enabled ? TRUE : FALSE);
}

// Answers a request under the app origin from m_setup.app_origin_server. The response object is
// made by the environment, so between a release and a renewal there is none to make it with and
// the call ends in an error. For other origins S_OK is returned with no response set, and the
// request goes its usual way.
HRESULT WebView2Host::serve(ICoreWebView2WebResourceRequestedEventArgs* args)
{
    if (!args || !m_environment)
        return E_INVALIDARG;
    ComPtr<ICoreWebView2WebResourceRequest> request;
    TaskMemString uri;
    if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(uri.put())))
        return E_FAIL;
    std::string const url = to_utf8(uri.text());
    // Only the app origin is ours (exactly: other filters let every document through, and
    // "http://orbelwick.localhost.example" is not it).
    if (!url.starts_with(m_setup.app_origin) || web_origin_of(url) != web_origin_of(m_setup.app_origin))
        return S_OK;
    AppOriginAnswer const answer = m_setup.app_origin_server.serve(url, m_setup.app_origin);
    // SHCreateMemStream copies the bytes, so the body may go away when this method returns;
    // adopt() takes over the reference it returns. An empty body passes null with size 0, which
    // gives an empty stream.
    auto stream = ComPtr<IStream>::adopt(SHCreateMemStream(
        answer.body.empty() ? nullptr : answer.body.data(), static_cast<UINT>(answer.body.size())));
    if (!stream)
        return E_OUTOFMEMORY;
    std::wstring const reason = to_wide(answer.reason);
    std::wstring const headers = to_wide(answer.headers);
    ComPtr<ICoreWebView2WebResourceResponse> response;
    HRESULT const made = m_environment->CreateWebResourceResponse(
        stream.get(), answer.status, reason.c_str(), headers.c_str(), response.put());
    if (FAILED(made))
        return made;
    return args->put_Response(response.get());
}

// Passes a page's message on with the address of the document that sent it. A message that is not
// a string makes TryGetWebMessageAsString fail and is dropped, as is one for which
// bridge_message_text returns nothing; both end in S_OK.
HRESULT WebView2Host::receive(ICoreWebView2WebMessageReceivedEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    // The caller's URL is the runtime's own record of the sending document, never what the
    // message says about itself; only the top-level document's messages arrive here.
    TaskMemString source;
    TaskMemString text;
    if (FAILED(args->get_Source(source.put())) || FAILED(args->TryGetWebMessageAsString(text.put())))
        return S_OK;
    // Bounded by the sending document before anything of the text is copied.
    std::string const source_url = to_utf8(source.text());
    if (auto message = bridge_message_text(text.get(), source_url); message && m_setup.on_message)
        m_setup.on_message(source_url, *message);
    return S_OK;
}

// Shares the client area between the bars and the web view, and is also what the bars call when
// their height changes. In a client area of 800 by 600, with no failed-load bar, a site bar of 30
// and a notice of 40, top becomes 30 and bottom 560, which leaves the page 530.
void WebView2Host::resize()
{
    if (!m_controller || m_state == State::Closed)
        return;
    // Hidden while its window is minimized, as Microsoft's reference for IsVisible asks: the
    // runtime then lowers the web view's memory and CPU use; the bounds stay as they were.
    if (bool const minimized = IsIconic(m_parent); minimized != m_minimized) {
        m_minimized = minimized;
        m_controller->put_IsVisible(minimized ? FALSE : TRUE);
    }
    if (m_minimized)
        return;
    RECT bounds {};
    GetClientRect(m_parent, &bounds);
    bounds.top += m_failed_loads.lay_out(bounds);
    if (m_site_bar)
        bounds.top += m_site_bar->lay_out(bounds);
    if (m_download_notice)
        bounds.bottom -= m_download_notice->lay_out(bounds);
    m_controller->put_Bounds(bounds);
    // Given the page's final bounds, and its result takes nothing off them: the progress display
    // lies over the page's area.
    if (m_load_progress)
        m_load_progress->lay_out(bounds);
}

// The bounds are relative to the parent and do not change when it moves, but the runtime must be
// told so that it can place its own popups on the screen.
void WebView2Host::moved()
{
    if (m_controller && m_state != State::Closed)
        m_controller->NotifyParentWindowPositionChanged();
}

// Does nothing before the page is up or for a window whose record says it takes no focus.
void WebView2Host::focus()
{
    if (m_controller && m_state == State::Up && m_record.focusable)
        m_controller->MoveFocus(move_focus_programmatic);
}

// Asks by way of the close flow, in which a page's leave prompt can be answered; close() by
// contrast tears the web view down at once.
void WebView2Host::request_close() { m_close_flow.request(); }

// The first that takes the reload ends the chain: the failed-load page, then a page shown for a
// process failure, then the runtime's plain reload.
void WebView2Host::reload()
{
    if (!m_webview || m_state != State::Up)
        return;
    // The "can't reach" page has no address of its own: its reload opens the failed one.
    if (!m_failed_loads.reload() && !m_process_failures.reload())
        m_webview->Reload();
}

void WebView2Host::print()
{
    if (!m_webview || m_state != State::Up)
        return;
    // The runtime's print dialog, with its preview; runtimes before ICoreWebView2_16 open it
    // from the page.
    if (auto webview16 = m_webview.query<ICoreWebView2_16>(iid_webview16);
        webview16 && SUCCEEDED(webview16->ShowPrintUI(PrintDialogKind::Browser)))
        return;
    // The outcome of the script is not used, so the handler only acknowledges it.
    auto done = Callback<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>::make(
        iid_execute_script_completed_handler, [](HRESULT, LPCWSTR) { return S_OK; });
    m_webview->ExecuteScript(L"window.print()", done.get());
}

// Like go_forward(), it passes through go_through_history() instead of calling the web view
// directly, so both directions get the same treatment there.
void WebView2Host::go_back()
{
    if (m_webview && m_state == State::Up)
        go_through_history(m_webview, HistoryDirection::Back);
}

void WebView2Host::go_forward()
{
    if (m_webview && m_state == State::Up)
        go_through_history(m_webview, HistoryDirection::Forward);
}

// The meeting point of menu entries and shortcuts. Each method called checks the state for itself,
// so an action arriving while the web view is being renewed is harmless.
void WebView2Host::perform(WindowAction action)
{
    switch (action) {
    case WindowAction::GoBack:
        return go_back();
    case WindowAction::GoForward:
        return go_forward();
    case WindowAction::Reload:
        return reload();
    case WindowAction::Print:
        return print();
    case WindowAction::Close:
        return request_close();
    // The runtime zooms by itself where the window allows it, and finds in the page with
    // its own bar.
    case WindowAction::ZoomIn:
    case WindowAction::ZoomOut:
    case WindowAction::ZoomReset:
    case WindowAction::Find:
        return;
    }
}

// Messages are not queued: one sent before the web view is up, or during a renewal, is dropped
// without notice, and so is a failure of the post. The text must be valid JSON, as
// PostWebMessageAsJson requires.
void WebView2Host::post_json(std::string const& json)
{
    if (!m_webview || m_state != State::Up)
        return;
    std::wstring const text = to_wide(json);
    m_webview->PostWebMessageAsJson(text.c_str());
}

// The web view's rectangle in the parent's client coordinates, without the room taken by the bars.
// While the window is minimized it is the last one set. Empty when there is no controller, after
// close(), or when the runtime cannot tell.
std::optional<RECT> WebView2Host::bounds() const
{
    RECT bounds {};
    if (!m_controller || m_state == State::Closed || FAILED(m_controller->get_Bounds(&bounds)))
        return std::nullopt;
    return bounds;
}

// Refuses by setting first and by state second, so a caller with the tools off gets that reason
// even during start-up.
Result<void> WebView2Host::open_developer_tools()
{
    if (!m_setup.developer_tools)
        return Error { "developer tools are off" };
    if (!m_webview || m_state != State::Up)
        return Error { "the web view is not up yet" };
    if (HRESULT opened = m_webview->OpenDevToolsWindow(); FAILED(opened))
        return Error { hresult_text("OpenDevToolsWindow", opened) };
    return {};
}

}
