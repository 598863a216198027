#include "shell/gtk/loading_backdrop.h"

#include "shell/gtk/gobject_ptr.h"
#include "shell/desktop/history_rule.h"
#include "shell/desktop/loading_backdrop.h"

#include <memory>
#include <optional>
#include <string>

namespace orbelwick {

namespace {

// Where the window keeps its backdrop's style provider while the backdrop lasts.
constexpr char const* backdrop_key = "orbelwick-loading-backdrop";

void end_backdrop(WebKitWebView* view);

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    try {
        if (event != WEBKIT_LOAD_COMMITTED)
            return;
        char const* uri = webkit_web_view_get_uri(view);
        if (history_entry_kind(uri ? uri : "") != HistoryEntryKind::StartPage)
            end_backdrop(view);
    } catch (...) {
    }
}

void end_backdrop(WebKitWebView* view)
{
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), nullptr);
    GdkRGBA const engine_default { 1, 1, 1, 1 };
    webkit_web_view_set_background_color(view, &engine_default);
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (!GTK_IS_WINDOW(window))
        return;
    if (auto* provider = static_cast<GtkStyleProvider*>(g_object_get_data(G_OBJECT(window), backdrop_key))) {
        gtk_style_context_remove_provider(gtk_widget_get_style_context(window), provider);
        g_object_set_data(G_OBJECT(window), backdrop_key, nullptr);
    }
}

}

void hold_loading_backdrop(GtkWindow* window, WebKitWebView* view, WindowRecord const& record)
{
    std::optional<Color> const colour = loading_backdrop_for(record);
    if (!colour)
        return;
    GdkRGBA const rgba { colour->r / 255.0, colour->g / 255.0, colour->b / 255.0, colour->a / 255.0 };
    webkit_web_view_set_background_color(view, &rgba);

    auto provider = GObjectPtr<GtkCssProvider>::adopt(gtk_css_provider_new());
    std::unique_ptr<char, GFreeDeleter> css(gdk_rgba_to_string(&rgba));
    std::string const rule = std::string("window { background-color: ") + css.get() + "; }";
    gtk_css_provider_load_from_data(provider.get(), rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
        GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The window holds the provider for as long as the backdrop lasts.
    g_object_set_data_full(G_OBJECT(window), backdrop_key, provider.get(), g_object_unref);
    g_object_ref(provider.get());

    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}
