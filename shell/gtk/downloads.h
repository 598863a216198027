// Downloads started by pages: saved into the user's Downloads folder under a safe name that
// is not in use yet, with a short notice in the window when one finishes or fails.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <list>
#include <optional>
#include <string>

namespace orbelwick {

class Downloads {
public:
    Downloads() = default;
    ~Downloads();
    Downloads(Downloads const&) = delete;
    Downloads& operator=(Downloads const&) = delete;

    // Handles every download of `context` from now on; watching a context twice is harmless.
    void watch(WebKitWebContext* context);

private:
    static void on_download_started(WebKitWebContext* context, WebKitDownload* download, gpointer self);

    // Weak pointers to the watched contexts (cleared when one goes away).
    std::list<gpointer> m_contexts;
};

// The user's Downloads folder (XDG_DOWNLOAD_DIR), or "Downloads" in the home folder when the
// user has none configured.
std::filesystem::path downloads_folder();

// Creates a new, empty file in `folder` (made when missing) named `name` or the first of
// its numbered alternatives that does not exist yet, exclusively, so an existing file is
// never reused or overwritten; returns its path, or nothing when none could be created.
std::optional<std::filesystem::path> reserve_download_file(
    std::filesystem::path const& folder, std::string const& name);

}
