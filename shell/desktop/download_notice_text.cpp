/*
 * Chooses a sentence from the user's texts and fills its named places. File names and sites pass
 * through isolated() first, as they come from outside and may run in the other direction; the
 * failure words are put in as they are, since they come from the same texts as the sentence.
 */
#include "shell/desktop/download_notice_text.h"

namespace orbelwick {

std::string_view failure_words(DownloadFailure failure, UiTexts const& texts)
{
    switch (failure) {
    case DownloadFailure::Connection:
        return texts.failure_connection;
    case DownloadFailure::Stopped:
        return texts.failure_stopped;
    case DownloadFailure::NotWritten:
        return texts.failure_not_written;
    case DownloadFailure::NotSaved:
        return texts.failure_not_saved;
    case DownloadFailure::BadName:
        return texts.failure_bad_name;
    case DownloadFailure::PageMovedOn:
        return texts.failure_page_moved_on;
    }
    return texts.failure_not_saved;
}

std::string download_notice_line(UiTexts const& texts, DownloadOutcome outcome, std::string_view file_name,
    std::optional<DownloadFailure> failure)
{
    std::string const name = isolated(file_name);
    switch (outcome) {
    case DownloadOutcome::Saved:
        return fill_in(texts.downloaded, { { "name", name } });
    case DownloadOutcome::Failed:
        // The sentence with a reason has a place to fill, so a failure without one needs a
        // sentence of its own.
        if (!failure)
            return fill_in(texts.download_failed, { { "name", name } });
        return fill_in(texts.download_failed_because,
            { { "name", name }, { "reason", failure_words(*failure, texts) } });
    }
    return fill_in(texts.downloaded, { { "name", name } });
}

// The question itself names only the file; the site appears in the detail, next to the file name
// again.
DownloadQuestion download_question(UiTexts const& texts, std::string_view site, std::string_view file_name)
{
    std::string const name = isolated(file_name);
    std::string const where = isolated(site);
    return DownloadQuestion {
        .question = fill_in(texts.download_question, { { "name", name } }),
        .detail = fill_in(texts.download_detail, { { "site", where }, { "name", name } }),
    };
}

}
