// The one WebView2 environment that every web view of a run shares: one data folder, one
// argument text, one browser process. A window that would need other settings is told so
// before anything is made (the runtime itself would refuse its web view with
// ERROR_INVALID_STATE). A web view that could not be made in the current environment, or
// whose environment never came, may ask for a new one.
#pragma once

#include "base/result.h"
#include "shell/win32/webview2_environment.h"
#include "shell/win32/webview2_loader.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbelwick::win32 {

// Whether a window asking for `wanted` may join a run whose web views use `run` (absent
// before the first window): an error naming the window and the difference otherwise.
Result<void> check_shared_settings(std::optional<EnvironmentSettings> const& run,
    EnvironmentSettings const& wanted, std::string_view window_label);

class SharedEnvironment {
public:
    using Ready = std::function<void(HRESULT, ComPtr<webview2::ICoreWebView2Environment>)>;

    explicit SharedEnvironment(WebView2Entry entry);
    ~SharedEnvironment();
    SharedEnvironment(SharedEnvironment const&) = delete;
    SharedEnvironment& operator=(SharedEnvironment const&) = delete;

    // check_shared_settings() against this run's settings; the first window admitted fixes
    // them.
    Result<void> admit(std::string_view window_label, EnvironmentSettings const& settings);

    // Hands the environment to `ready`: at once when there is one, else once it has been
    // created (later, from the message loop), failed or not; the web view decides whether to
    // try again (shell/desktop/web_view_start.h). Needs admit() first.
    void acquire(Ready ready);

    // The environment of `generation` failed a web view or never came: unless a newer one is
    // there or under way already, it is dropped (a creation still under way for it is
    // abandoned, its late completion dropped) and a new one made; `ready` gets the newer one.
    // Those still waiting for the abandoned one get the new one too.
    void renew(unsigned generation, Ready ready);

    // The browser process of `dead` has exited and the runtime has closed its web views: hands
    // `ready` an environment with a new browser process, making it first unless another web
    // view of the run has asked for it already (the run's environment is dropped only while
    // it is still `dead`).
    void replace(ComPtr<webview2::ICoreWebView2Environment> const& dead, Ready ready);

    // The environment on hand or under way: each creation starts a new generation.
    unsigned generation() const { return m_generation; }
    // The data folder this run's web views use (empty: the engine's default).
    std::wstring data_folder() const;
    // True the first time only: the run tells the user once that start-up failed.
    bool take_start_failure_report() { return !std::exchange(m_start_failure_reported, true); }

private:
    void start();
    void finish(HRESULT result, ComPtr<webview2::ICoreWebView2Environment> environment);

    WebView2Entry m_entry;
    std::optional<EnvironmentSettings> m_settings;
    ComPtr<webview2::ICoreWebView2Environment> m_environment;
    std::vector<Ready> m_waiting;
    bool m_creating { false };
    unsigned m_generation { 0 };
    bool m_start_failure_reported { false };
    // Completions of attempts other than the latest are stale and dropped.
    unsigned m_attempt { 0 };
    // Completion handlers hold this weakly: the runtime may call them after we have gone.
    std::shared_ptr<SharedEnvironment*> m_self;
};

// Finds the runtime (webview2_runtime.h) and loads its client library, for the run's
// environment. Without a runtime that counts, the missing-runtime dialog is shown first and
// the error is webview2_runtime_missing.
Result<std::unique_ptr<SharedEnvironment>> enter_webview2_runtime();

}
