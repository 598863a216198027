// The window as the user left it, on GTK (shell/desktop/window_state.h holds the file and
// the rule that brings it back on screen): the placement is followed while the window
// lives, written to the file in the data folder when it closes, and given back before the
// window is first shown at the next start.
#pragma once

#include "shell/desktop/window_state.h"
#include "shell/gtk/signal_connection.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>

namespace orbelwick {

class WindowStateKeeper {
public:
    // For `window`, labelled `label`, kept in `file`. Call before the window is shown.
    WindowStateKeeper(GtkWindow* window, std::string label, std::filesystem::path file, bool restore_size);
    WindowStateKeeper(WindowStateKeeper const&) = delete;
    WindowStateKeeper& operator=(WindowStateKeeper const&) = delete;

private:
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    void restore(bool restore_size);
    void follow();
    void save();

    GtkWindow* m_window;
    std::string m_label;
    std::filesystem::path m_file;
    // The placement when not maximized, and whether it is maximized.
    std::optional<WindowPlacement> m_placement;
    bool m_maximized { false };
    bool m_fullscreen { false };
    bool m_saved { false };
    SignalConnection m_configures;
    SignalConnection m_states;
    SignalConnection m_deletes;
    SignalConnection m_destroys;
};

}
