#include "shell/gtk/downloads.h"

#include "shell/desktop/download_name.h"
#include "shell/desktop/download_notice_text.h"
#include "shell/desktop/download_trust.h"
#include "shell/gtk/accessibility.h"
#include "shell/gtk/committed_document.h"
#include "shell/gtk/download_conversions.h"
#include "shell/gtk/download_notice.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/web_origin.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orbelwick {

namespace {

// More numbered alternatives than anyone keeps of one file.
constexpr unsigned most_alternatives = 10000;
constexpr char const* state_key = "orbelwick-download";
constexpr char const* start_key = "orbelwick-download-start";
// The longest site name a question shows (a data: address can be long).
constexpr std::size_t longest_site_name = 80;

// What is known about one download while it runs.
struct DownloadState {
    std::string name;
    std::filesystem::path path;
    // Whether `path` is the file created for this download (and so ours to remove).
    bool reserved { false };
    bool failed { false };
    // The user said no when asked: that is no failure to report.
    bool declined { false };
    // Why it failed.
    DownloadFailure reason { DownloadFailure::NotSaved };
};

DownloadState* state_of(WebKitDownload* download)
{
    return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), state_key));
}

void fail(WebKitDownload* download, DownloadState& state, DownloadFailure reason)
{
    state.failed = true;
    state.reason = reason;
    webkit_download_cancel(download);
}

// The site of `uri` for a question to the user: its origin when it has one, otherwise its
// scheme and whatever names its place, kept short.
std::string site_name(std::string const& uri)
{
    if (auto origin = origin_of_uri(uri))
        return *origin;
    std::string name = uri.substr(0, uri.find_first_of("?#"));
    if (auto const authority = name.find("://"); authority != std::string::npos)
        name = name.substr(0, name.find('/', authority + 3));
    if (name.size() > longest_site_name)
        name = name.substr(0, longest_site_name) + "…";
    return name.empty() ? "A page" : name;
}

// The site a question names: the one that is not the hosted application's; when that is no
// web site, the document that started the download rather than the download's own address
// (a blob: or data: address says less).
std::string site_to_name(DownloadStart const& start, std::string const& download_uri)
{
    std::string const site
        = download_site_to_name(start.initiator, start.referer, hosted_origin(), download_uri);
    if (!origin_of_uri(site) && start.initiator)
        return site_name(*start.initiator);
    return site_name(site);
}

// Reserves the file and hands it to WebKit, which then goes on with the download.
void start_saving(WebKitDownload* download, DownloadState& state)
{
    auto reserved = reserve_download_file(downloads_folder(), state.name);
    if (!reserved) {
        state.path = downloads_folder() / state.name;
        g_log("orbelwick", G_LOG_LEVEL_DEBUG, "download not saved: %s", reserved.error().message.c_str());
        fail(download, state, DownloadFailure::NotWritten);
        return;
    }
    state.path = *reserved;
    state.reserved = true;
    std::unique_ptr<char, GFreeDeleter> uri(g_filename_to_uri(reserved->c_str(), nullptr, nullptr));
    if (!uri) {
        fail(download, state, DownloadFailure::BadName);
        return;
    }
    // The file is the empty one reserved for this download just now: WebKit replaces it.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
}

// Asks the user whether a download that no page of the hosted application asked for may
// go ahead; the download waits for the answer.
void ask_first(WebKitDownload* download, std::string const& site, std::string const& name)
{
    WebKitWebView* view = webkit_download_get_web_view(download);
    GtkWidget* toplevel = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
    GtkWindow* parent = toplevel && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    UiTexts const& texts = ui_texts(system_ui_language());
    DownloadQuestion const asked = download_question(texts, site, name);
    GtkWidget* dialog = gtk_message_dialog_new(parent,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
        GTK_BUTTONS_NONE, "%s", asked.question.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", asked.detail.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), without_mnemonic(texts.download).c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), std::string(texts.cancel).c_str(), GTK_RESPONSE_CANCEL,
        std::string(texts.download).c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    // Enter or Escape without a choice downloads nothing.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    prepare_dialog_for_access(dialog);

    // The dialog holds the download until it is answered; closing it (or its window) is a no.
    g_object_set_data_full(G_OBJECT(dialog), "download", g_object_ref(download), g_object_unref);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer) {
        try {
            auto* download = static_cast<WebKitDownload*>(g_object_get_data(G_OBJECT(dialog), "download"));
            DownloadState* state = download ? state_of(download) : nullptr;
            if (state && !state->failed) {
                if (response == GTK_RESPONSE_ACCEPT) {
                    start_saving(download, *state);
                } else {
                    state->declined = true;
                    webkit_download_cancel(download);
                }
            }
        } catch (...) {
        }
        gtk_widget_destroy(GTK_WIDGET(dialog));
    }),
        nullptr);
    gtk_widget_show(dialog);
    // The shell's diagnostic log (GLib's debug messages), which nothing shows by default.
    g_log("orbelwick", G_LOG_LEVEL_DEBUG, "asking before saving \"%s\" from %s", name.c_str(), site.c_str());
}

// Why a download failed, for the notice.
DownloadFailure reason_of(GError const* error)
{
    if (!error || error->domain != WEBKIT_DOWNLOAD_ERROR)
        return DownloadFailure::NotSaved;
    switch (static_cast<WebKitDownloadError>(error->code)) {
    case WEBKIT_DOWNLOAD_ERROR_NETWORK:
        return DownloadFailure::Connection;
    case WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER:
        return DownloadFailure::Stopped;
    case WEBKIT_DOWNLOAD_ERROR_DESTINATION:
        return DownloadFailure::NotWritten;
    }
    return DownloadFailure::NotSaved;
}

void on_failed(WebKitDownload* download, GError* error, gpointer)
{
    try {
        DownloadState* state = state_of(download);
        if (!state)
            return;
        if (!state->failed && !state->declined) {
            state->failed = true;
            state->reason = reason_of(error);
        }
        // Only ever the file reserved for this download, and only while it is still the
        // empty placeholder: WebKit writes beside it and moves the file there when done.
        struct stat status { };
        if (state->reserved && ::lstat(state->path.c_str(), &status) == 0 && S_ISREG(status.st_mode)
            && status.st_size == 0)
            ::unlink(state->path.c_str());
    } catch (...) {
    }
}

void on_finished(WebKitDownload* download, gpointer)
{
    try {
        DownloadState* state = state_of(download);
        if (!state || state->declined)
            return;
        show_download_notice(webkit_download_get_web_view(download),
            state->failed ? DownloadOutcome::Failed : DownloadOutcome::Saved, state->path,
            state->failed ? std::optional<DownloadFailure>(state->reason) : std::nullopt);
    } catch (...) {
    }
}

}

gboolean Downloads::on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer self)
{
    try {
        auto* state = new DownloadState;
        g_object_set_data_full(G_OBJECT(download), state_key, state,
            [](gpointer state) { delete static_cast<DownloadState*>(state); });
        state->name = safe_download_name(suggested ? suggested : "");
        WebKitURIRequest* request = webkit_download_get_request(download);
        char const* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        auto const* start
            = static_cast<DownloadStart const*>(g_object_get_data(G_OBJECT(download), start_key));
        DownloadStart const known = start ? *start : DownloadStart {};
        std::string const site = site_to_name(known, uri ? uri : "");
        if (judge_download_start(known.initiator, known.referer, hosted_origin())
            == DownloadAsk::SaveWithoutAsking)
            static_cast<Downloads*>(self)->save_or_hold(download, site, known.presses);
        else
            ask_first(download, site, state->name);
        // Answered now or, once the user has, later (decide-destination may be answered
        // asynchronously since WebKitGTK 2.40).
        return TRUE;
    } catch (...) {
        webkit_download_cancel(download);
        return TRUE;
    }
}

void Downloads::save_or_hold(WebKitDownload* download, std::string const& site, std::uint64_t presses)
{
    DownloadState* state = state_of(download);
    switch (m_gestures.started(site, presses)) {
    case DownloadGate::Start:
        start_saving(download, *state);
        return;
    case DownloadGate::Refuse:
        state->declined = true;
        webkit_download_cancel(download);
        return;
    case DownloadGate::Ask:
        m_held[site].push_back(GObjectPtr<WebKitDownload>::retain(download));
        ask_about_downloads(download, site);
        return;
    case DownloadGate::Wait:
        m_held[site].push_back(GObjectPtr<WebKitDownload>::retain(download));
        if (auto const open = m_questions.find(site); open != m_questions.end()) {
            DownloadsQuestion const asked
                = downloads_question(ui_texts(system_ui_language()), site, m_gestures.waiting(site));
            gtk_message_dialog_format_secondary_text(
                GTK_MESSAGE_DIALOG(open->second), "%s", asked.detail.c_str());
        }
        return;
    }
}

// The one question about a page that downloads without the user's clicks; the downloads
// wait for it, and closing it (or its window) blocks them.
void Downloads::ask_about_downloads(WebKitDownload* download, std::string const& site)
{
    WebKitWebView* view = webkit_download_get_web_view(download);
    GtkWidget* toplevel = view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
    GtkWindow* parent = toplevel && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    UiTexts const& texts = ui_texts(system_ui_language());
    DownloadsQuestion const asked = downloads_question(texts, site, m_gestures.waiting(site));
    GtkWidget* dialog = gtk_message_dialog_new(parent,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
        GTK_BUTTONS_NONE, "%s", asked.question.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", asked.detail.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), without_mnemonic(texts.download).c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), std::string(texts.downloads_block).c_str(),
        GTK_RESPONSE_REJECT, std::string(texts.downloads_allow).c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    prepare_dialog_for_access(dialog);
    m_questions[site] = dialog;
    g_object_set_data_full(G_OBJECT(dialog), "site", new std::string(site),
        [](gpointer site) { delete static_cast<std::string*>(site); });
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer self) {
        try {
            std::string const site = *static_cast<std::string*>(g_object_get_data(G_OBJECT(dialog), "site"));
            static_cast<Downloads*>(self)->answered(
                site, response == GTK_RESPONSE_ACCEPT ? DownloadsAnswer::Allow : DownloadsAnswer::Block);
        } catch (...) {
        }
        gtk_widget_destroy(GTK_WIDGET(dialog));
    }),
        this);
    // Gone without an answer (its window closed): blocked. After an answer this changes nothing.
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* dialog, gpointer self) {
        try {
            if (auto* site = static_cast<std::string*>(g_object_get_data(G_OBJECT(dialog), "site")))
                static_cast<Downloads*>(self)->answered(*site, DownloadsAnswer::Block);
        } catch (...) {
        }
    }),
        this);
    gtk_widget_show(dialog);
    g_log("orbelwick", G_LOG_LEVEL_DEBUG, "asking before %s downloads more files without a click",
        site.c_str());
}

void Downloads::answered(std::string const& site, DownloadsAnswer answer)
{
    m_gestures.answered(site, answer);
    m_questions.erase(site);
    auto const held = m_held.find(site);
    if (held == m_held.end())
        return;
    std::vector<GObjectPtr<WebKitDownload>> const downloads = std::move(held->second);
    m_held.erase(held);
    for (auto const& download : downloads) {
        DownloadState* state = state_of(download.get());
        if (!state || state->failed)
            continue;
        if (answer == DownloadsAnswer::Allow) {
            start_saving(download.get(), *state);
        } else {
            state->declined = true;
            webkit_download_cancel(download.get());
        }
    }
}

DownloadStart download_start_of(WebKitWebView* view, WebKitURIRequest* request)
{
    DownloadStart start;
    start.presses = user_presses_in(view);
    if (std::string document = committed_document_uri(view); !document.empty())
        start.initiator = std::move(document);
    SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr;
    if (char const* referer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr) {
        start.referer = referer;
    } else if (char const* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
               uri && g_str_has_prefix(uri, "blob:")) {
        // A file a page made itself goes out with no Referer; only a document of the origin
        // its address names can have made it, so that origin stands in.
        start.referer = std::string(uri + 5);
    }
    return start;
}

void remember_download_start(WebKitDownload* download, DownloadStart start)
{
    g_object_set_data_full(G_OBJECT(download), start_key, new DownloadStart(std::move(start)),
        [](gpointer start) { delete static_cast<DownloadStart*>(start); });
}

std::filesystem::path downloads_folder()
{
    if (char const* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); folder && *folder)
        return folder;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

Result<std::filesystem::path> reserve_download_file(
    std::filesystem::path const& folder, std::string const& name)
{
    if (g_mkdir_with_parents(folder.c_str(), 0755) != 0)
        return Error { "the folder " + folder.string() + " could not be made: " + std::strerror(errno) };
    for (unsigned number = 0; number < most_alternatives; ++number) {
        std::filesystem::path const candidate = folder / numbered_download_name(name, number);
        int const fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return Error { "the file could not be made: " + std::string(std::strerror(errno)) };
    }
    return Error { "too many files of that name" };
}

Downloads::~Downloads()
{
    for (gpointer& context : m_contexts) {
        if (context) {
            g_signal_handlers_disconnect_by_data(context, this);
            g_object_remove_weak_pointer(G_OBJECT(context), &context);
        }
    }
}

void Downloads::watch(WebKitWebContext* context)
{
    if (!context || std::find(m_contexts.begin(), m_contexts.end(), context) != m_contexts.end())
        return;
    gpointer& slot = m_contexts.emplace_back(context);
    g_object_add_weak_pointer(G_OBJECT(context), &slot);
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), this);
}

void Downloads::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self)
{
    try {
        // Judged by where it starts: the document and referrer now, not when its response
        // arrives. A download the shell starts again for a page brings the first one's facts.
        if (!g_object_get_data(G_OBJECT(download), start_key))
            remember_download_start(download,
                download_start_of(
                    webkit_download_get_web_view(download), webkit_download_get_request(download)));
        g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
        g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
        g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
        download_has_started(download);
    } catch (...) {
    }
}

}
