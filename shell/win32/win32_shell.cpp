// The Win32 backend's Shell: Win32 windows, each to be filled by a WebView2 web view.
#include "shell/shell.h"

#include "context/context.h"
#include "shell/keyed_shell.h"
#include "shell/win32/win32_app.h"

#include <objbase.h>
#include <ole2.h>

#include <exception>

namespace orbelwick {

namespace {

// OLE, in a single-threaded COM apartment, for the main thread (the web view, the
// taskbar and the drop targets need it).
class ComApartment {
public:
    ComApartment()
        : m_result(OleInitialize(nullptr))
    {
    }
    ~ComApartment()
    {
        if (SUCCEEDED(m_result))
            OleUninitialize();
    }
    ComApartment(ComApartment const&) = delete;
    ComApartment& operator=(ComApartment const&) = delete;

    HRESULT result() const { return m_result; }

private:
    HRESULT m_result;
};

class Win32Shell final : public KeyedShell {
public:
    ShellOutcome run(AppContext context) override
    {
        auto key = key_for_build();
        if (!key)
            return ShellFailure { .description = key.error().message };
        ComApartment com;
        if (FAILED(com.result()) && com.result() != RPC_E_CHANGED_MODE)
            return ShellFailure { .description
                = "OleInitialize failed (HRESULT " + std::to_string(static_cast<long>(com.result())) + ")" };
        try {
            win32::Win32App app(std::move(context), std::move(*key));
            Result<ExitStatus> ended = app.run();
            if (!ended)
                return ShellFailure { .setup = true, .description = ended.error().message };
            return *ended;
        } catch (std::exception const& exception) {
            return ShellFailure { .description = std::string("the Win32 shell failed: ") + exception.what() };
        }
    }
};

}

std::unique_ptr<Shell> create_default_shell() { return std::make_unique<Win32Shell>(); }

}
