// The GTK backend's Shell: GTK 3 windows with WebKitGTK web views.
#include "shell/shell.h"

#include "context/context.h"
#include "shell/gtk/accessibility.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/gtk_app.h"
#include "shell/keyed_shell.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace orbelwick {

namespace {

// One run of the program's windows, started by the first activation of the application.
// Later activations come from later starts of the program: they bring the window forward.
struct Activation {
    AppContext context;
    InvocationKeys keys;
    GtkApp* running { nullptr };
    std::optional<ShellOutcome> outcome;
};

// Runs the windows' event loop to its end; `running` points at the running windows meanwhile.
ShellOutcome run_windows(AppContext context, InvocationKeys keys, GtkApp** running = nullptr)
{
    try {
        GtkApp app(std::move(context), std::move(keys));
        if (running)
            *running = &app;
        Result<ExitStatus> const ended = app.run();
        if (running)
            *running = nullptr;
        if (!ended)
            return ShellFailure { .setup = true, .description = ended.error().message };
        return *ended;
    } catch (std::exception const& exception) {
        if (running)
            *running = nullptr;
        return ShellFailure { .description = std::string("the GTK shell failed: ") + exception.what() };
    }
}

void on_activate(GApplication*, gpointer data)
{
    auto& activation = *static_cast<Activation*>(data);
    if (activation.running) {
        activation.running->present();
        return;
    }
    if (activation.outcome)
        return;
    try {
        activation.outcome
            = run_windows(std::move(activation.context), std::move(activation.keys), &activation.running);
    } catch (...) {
        // Nothing may escape into GLib's signal emission.
        activation.running = nullptr;
        activation.outcome = ShellFailure { .description = "the GTK shell failed" };
    }
}

class GtkShell final : public KeyedShell {
public:
    ShellOutcome run(AppContext context) override
    {
        auto key = key_for_build();
        if (!key)
            return ShellFailure { .description = key.error().message };
        // The second key, for every document that is not one of the shell's own pages.
        auto unmarked_key = make_invocation_key();
        if (!unmarked_key)
            return ShellFailure { .description
                = "could not make the invocation key: " + unmarked_key.error().message };
        InvocationKeys keys { .marked = std::move(*key), .unmarked = std::move(*unmarked_key) };

        // The identifier names the program on the desktop: its program name and window
        // class (so that docks match its windows to the desktop entry of that name) and
        // its application id on the session bus.
        std::string const identifier = context.config.identity.identifier;
        g_set_prgname(identifier.c_str());
        if (!gtk_init_check(nullptr, nullptr)) {
            // No display to open windows on: the configured windows cannot be created.
            return ShellFailure { .setup = true,
                .description = "Failed to initialize GTK: cannot open display" };
        }
        // GTK sets the class from the program name when it starts; ours keeps its case.
        gdk_set_program_class(identifier.c_str());
        // The name users know the program by, as screen readers and the desktop show it.
        g_set_application_name(context.package_info.name.c_str());
        prepare_program_for_access();

        // One program per user: the web engine's profile must not be opened by two
        // processes. A later start hands over to the running program, which brings its
        // window forward, and ends with 0. Without a session bus there is nobody to hand
        // over to, and the program runs on its own as it would without this.
        GObjectPtr<GtkApplication> application;
        if (g_application_id_is_valid(identifier.c_str()))
            application = GObjectPtr<GtkApplication>::adopt(
                gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS));
        GError* refused = nullptr;
        bool const registered
            = application && g_application_register(G_APPLICATION(application.get()), nullptr, &refused);
        GOwned<GError, g_error_free> const error(refused);
        if (!registered) {
            // The bus refused us: run on our own rather than not at all.
            return run_windows(std::move(context), std::move(keys));
        }

        Activation activation { std::move(context), std::move(keys) };
        gulong const handler
            = g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), &activation);
        // The first activation runs the windows' event loop to its end; on a later start,
        // this activates the running program instead and returns at once.
        g_application_run(G_APPLICATION(application.get()), 0, nullptr);
        g_signal_handler_disconnect(application.get(), handler);
        return activation.outcome.value_or(ExitStatus::Success);
    }
};

}

std::unique_ptr<Shell> create_default_shell() { return std::make_unique<GtkShell>(); }

}
