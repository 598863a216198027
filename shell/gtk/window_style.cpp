#include "shell/gtk/window_style.h"

#include "shell/gtk/gobject_ptr.h"

#include <cstdint>
#include <string>

namespace orbelwick {

void add_style_once(GtkWidget* widget, char const* css)
{
    GdkScreen* screen = gtk_widget_get_screen(widget);
    std::string const key = "orbelwick-style-" + std::to_string(reinterpret_cast<std::uintptr_t>(css));
    if (!screen || g_object_get_data(G_OBJECT(screen), key.c_str()))
        return;
    auto provider = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(
        screen, GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_set_data(G_OBJECT(screen), key.c_str(), GINT_TO_POINTER(1));
}

}
