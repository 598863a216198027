// Downloads started by pages: saved into the user's Downloads folder under a safe name that
// is not in use yet, with a notice in the window when one finishes or fails. A download
// that a page of the hosted application starts, with a request that names that page as its
// referrer, goes ahead at once; any other asks the user first, naming the site and the file
// (judge_download_start(), from the facts taken when the download started).
#pragma once

#include "base/result.h"
#include "shell/desktop/download_gestures.h"
#include "shell/gtk/gobject_ptr.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
    static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self);

    // A download of the hosted application, saved at once unless it is one its page started
    // without a press of the user's (m_gestures decides).
    void save_or_hold(WebKitDownload* download, std::string const& site, std::uint64_t presses);
    void ask_about_downloads(WebKitDownload* download, std::string const& site);
    void answered(std::string const& site, DownloadsAnswer answer);

    // Weak pointers to the watched contexts (cleared when one goes away).
    std::list<gpointer> m_contexts;
    GestureDownloads m_gestures;
    // The downloads of each site held until the user answers, and the open question.
    std::map<std::string, std::vector<GObjectPtr<WebKitDownload>>> m_held;
    std::map<std::string, GtkWidget*> m_questions;
};

// The user's Downloads folder (XDG_DOWNLOAD_DIR), or "Downloads" in the home folder when the
// user has none configured.
std::filesystem::path downloads_folder();

// Creates a new, empty file in `folder` (made when missing) named `name` or the first of
// its numbered alternatives that does not exist yet, exclusively, so an existing file is
// never reused or overwritten; returns its path, or an error saying why none could be made.
Result<std::filesystem::path> reserve_download_file(
    std::filesystem::path const& folder, std::string const& name);

// Where a download started, taken when it starts (never when its response arrives, by when
// the page may have sent its window elsewhere): what decides whether it is saved at once.
struct DownloadStart {
    // The top-level document its web view had committed; nullopt when none is known.
    std::optional<std::string> initiator;
    // The Referer its request carried; nullopt without one (a page's referrer policy can
    // drop it).
    std::optional<std::string> referer;
    // The user's presses in its web view by then (user_presses_in()).
    std::uint64_t presses { 0 };
};

// The facts about a download that `view` starts now with `request` (either may be null).
DownloadStart download_start_of(WebKitWebView* view, WebKitURIRequest* request);

// Keeps `start` with `download`, in place of anything kept before; a download without one
// is judged by the facts at hand when it starts.
void remember_download_start(WebKitDownload* download, DownloadStart start);

}
