// A saved file shown to the user in their file manager: selected in its folder where the
// file manager takes the freedesktop.org request for it (org.freedesktop.FileManager1's
// ShowItems on the session bus), otherwise the folder opened by whatever the desktop opens
// folders with.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>

namespace orbelwick {

// Shows `file` for the user, over `parent`; `failed` runs (at once or later) when nothing could
// show it.
void show_in_folder(GtkWindow* parent, std::filesystem::path const& file, std::function<void()> failed);

}
