// What the download notice says about each finished download, in the user's language, the
// same on every backend. A file's name is isolated for bidirectional text, so an Arabic name
// in an English sentence (or a Latin one in an Arabic sentence) is shown in the order it
// was written.
#pragma once

#include "shell/desktop/ui_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace orbelwick {

enum class DownloadOutcome {
    Saved,
    Failed,
};

// Why a download failed, as the user is told.
enum class DownloadFailure {
    Connection,
    Stopped,
    NotWritten,
    NotSaved,
    BadName,
    // A second navigation came before the download could begin.
    PageMovedOn,
};

std::string_view failure_words(DownloadFailure failure, UiTexts const& texts);

// The notice's line about `file_name`: "Downloaded “⁨name⁩”", or "Download failed: “⁨name⁩”
// (why)" when `failure` says why.
std::string download_notice_line(UiTexts const& texts, DownloadOutcome outcome, std::string_view file_name,
    std::optional<DownloadFailure> failure = std::nullopt);

// The question asked before a download that no page of the hosted application asked for.
struct DownloadQuestion {
    std::string question;
    std::string detail;
};
DownloadQuestion download_question(UiTexts const& texts, std::string_view site, std::string_view file_name);

}
