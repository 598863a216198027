#include "shell/win32/webview2_shared_environment.h"

#include "shell/win32/runtime_missing_dialog.h"
#include "shell/win32/webview2_runtime.h"
#include "shell/win32/wide_text.h"

#include <utility>

namespace orbelwick::win32 {

Result<void> check_shared_settings(std::optional<EnvironmentSettings> const& run,
    EnvironmentSettings const& wanted, std::string_view window_label)
{
    if (!run)
        return {};
    std::string const window = "window `" + std::string(window_label) + "`";
    constexpr char const* shared = "; every window of a run shares one web engine, so it cannot be opened";
    if (run->data_folder != wanted.data_folder) {
        auto const text = [](std::optional<std::wstring> const& folder) {
            return folder ? "\"" + to_utf8(*folder) + "\"" : std::string("the engine's default folder");
        };
        return Error { window + " asks for the data folder " + text(wanted.data_folder)
            + " but this run's web engine keeps its data in " + text(run->data_folder) + shared };
    }
    if (run->browser_arguments != wanted.browser_arguments)
        return Error { window + " asks for the web-engine arguments \"" + to_utf8(wanted.browser_arguments)
            + "\" but this run's web engine started with \"" + to_utf8(run->browser_arguments) + "\""
            + shared };
    return {};
}

SharedEnvironment::SharedEnvironment(WebView2Entry entry)
    : m_entry(std::move(entry))
    , m_self(std::make_shared<SharedEnvironment*>(this))
{
}

SharedEnvironment::~SharedEnvironment()
{
    m_self.reset();
    m_environment.reset();
}

Result<void> SharedEnvironment::admit(std::string_view window_label, EnvironmentSettings const& settings)
{
    if (auto shared = check_shared_settings(m_settings, settings, window_label); !shared)
        return shared;
    if (!m_settings)
        m_settings = settings;
    return {};
}

void SharedEnvironment::acquire(Ready ready)
{
    if (m_environment) {
        ready(S_OK, m_environment);
        return;
    }
    m_waiting.push_back(std::move(ready));
    if (!m_creating)
        start();
}

void SharedEnvironment::renew(unsigned generation, Ready ready)
{
    if (generation == m_generation) {
        m_environment.reset();
        // The creation under way is abandoned: its completion no longer matches m_attempt.
        m_creating = false;
        ++m_attempt;
    }
    acquire(std::move(ready));
}

void SharedEnvironment::replace(ComPtr<webview2::ICoreWebView2Environment> const& dead, Ready ready)
{
    if (m_environment && m_environment.get() == dead.get())
        m_environment.reset();
    acquire(std::move(ready));
}

std::wstring SharedEnvironment::data_folder() const
{
    return m_settings && m_settings->data_folder ? *m_settings->data_folder : std::wstring();
}

void SharedEnvironment::start()
{
    m_creating = true;
    ++m_generation;
    unsigned const attempt = ++m_attempt;
    std::weak_ptr<SharedEnvironment*> self = m_self;
    HRESULT const started = create_webview2_environment(m_entry, m_settings.value_or(EnvironmentSettings {}),
        [self, attempt](HRESULT result, ComPtr<webview2::ICoreWebView2Environment> environment) {
            auto alive = self.lock();
            if (!alive || (*alive)->m_attempt != attempt || !(*alive)->m_creating)
                return;
            (*alive)->finish(result, std::move(environment));
        });
    if (FAILED(started))
        finish(started, nullptr);
}

void SharedEnvironment::finish(HRESULT result, ComPtr<webview2::ICoreWebView2Environment> environment)
{
    bool const failed = FAILED(result) || !environment;
    m_creating = false;
    if (!failed)
        m_environment = environment;
    HRESULT const outcome = failed ? (FAILED(result) ? result : E_POINTER) : S_OK;
    for (Ready& ready : std::exchange(m_waiting, {}))
        ready(outcome, failed ? nullptr : environment);
}

Result<std::unique_ptr<SharedEnvironment>> enter_webview2_runtime()
{
    RuntimeLookup const lookup = find_webview2_runtime(system_runtime_sources());
    if (std::holds_alternative<RuntimeMissing>(lookup)) {
        // The user is told where to get one before start-up gives up.
        show_runtime_missing_dialog();
        return Error { webview2_runtime_missing };
    }
    if (auto const* problem = std::get_if<Error>(&lookup))
        return *problem;
    auto entry = load_webview2_entry(std::get<RuntimeLocation>(lookup));
    if (!entry)
        return entry.error();
    return std::make_unique<SharedEnvironment>(std::move(*entry));
}

}
