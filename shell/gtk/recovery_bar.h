// The bar of the program's own above the page on GTK while a window recovers from a failed
// load (shell/desktop/load_recovery.h decides what it says): one sentence and one button, in
// a strip above the web view. To a screen reader a notification named by its sentence,
// announced as it appears and as its sentence changes.
#pragma once

#include "shell/desktop/load_recovery.h"

#include <gtk/gtk.h>

#include <functional>

namespace orbelwick {

class RecoveryBarStrip {
public:
    // The bar goes at the start of `column` (the box that holds the web view); `pressed` runs
    // when the user presses its button.
    RecoveryBarStrip(GtkBox* column, std::function<void()> pressed);
    ~RecoveryBarStrip();
    RecoveryBarStrip(RecoveryBarStrip const&) = delete;
    RecoveryBarStrip& operator=(RecoveryBarStrip const&) = delete;

    void show(RecoveryBar const& bar);
    void hide();

private:
    static void on_button(GtkButton*, gpointer self);

    std::function<void()> m_pressed;
    // Held so that the bar outlives neither this object nor the window's teardown.
    GtkWidget* m_bar;
    GtkLabel* m_text;
    GtkButton* m_button;
};

}
