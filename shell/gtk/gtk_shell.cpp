// The GTK backend's Shell: GTK 3 windows with WebKitGTK web views.
#include "shell/shell.h"

#include "shell/gtk/gtk_app.h"
#include "src/context.h"
#include "src/invocation_key.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <optional>
#include <string>

namespace orbelwick {

namespace {

// The program's name as the desktop sees it (the window class when a window names none).
constexpr char const* program_name = "orbelwick";

class GtkShell final : public Shell {
public:
    explicit GtkShell(Result<std::string> invocation_key)
        : m_invocation_key(std::move(invocation_key))
    {
    }

    std::string_view invocation_key() const override
    {
        return m_invocation_key ? std::string_view(*m_invocation_key) : std::string_view();
    }

    Result<ExitStatus> run(AppContext context) override
    {
        // Without a key of its own no page call could ever be told apart from a forged one.
        if (!m_invocation_key)
            return Error { "could not make the invocation key: " + m_invocation_key.error().message };

        g_set_prgname(program_name);
        if (!gtk_init_check(nullptr, nullptr)) {
            // No display to open windows on: the configured windows cannot be created.
            std::fputs("Failed to setup app: Failed to initialize GTK: cannot open display\n", stderr);
            std::fflush(stderr);
            return ExitStatus::StartupFailure;
        }
        try {
            GtkApp app(std::move(context), *m_invocation_key);
            return app.run();
        } catch (std::exception const& exception) {
            return Error { std::string("the GTK shell failed: ") + exception.what() };
        }
    }

private:
    Result<std::string> m_invocation_key;
};

}

std::unique_ptr<Shell> create_default_shell() { return std::make_unique<GtkShell>(make_invocation_key()); }

}
