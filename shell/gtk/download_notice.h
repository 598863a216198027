// The notice a window shows at the bottom of its web view about finished downloads: one line
// per download, so that a failure is never hidden by a later success, in the user's language
// (shell/desktop/download_notice_text.h). It does not take the focus or block the page, but
// a screen reader announces each line (the notice is a notification to accessibility), F6
// moves the focus into it and back to the page, and Escape closes it. It closes itself a
// while after its last line came, though never while it has the focus. Closed, it is hidden
// and serves the view's next download.
#pragma once

#include "shell/desktop/download_notice_text.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>

namespace orbelwick {

// Adds a line about `file` to the notice of `view` (opening one when none is on show);
// `failure`, for a failure, says why.
void show_download_notice(WebKitWebView* view, DownloadOutcome outcome, std::filesystem::path const& file,
    std::optional<DownloadFailure> failure = std::nullopt);

}
