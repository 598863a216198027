// The few words the program itself shows around pages (its dialogs and menu items), in the
// user's language: Arabic when the system asks for Arabic, English otherwise.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orbelwick {

enum class UiLanguage {
    English,
    Arabic,
};

// The language for the user's preferred languages, most preferred first, as the system
// lists them: POSIX locale names ("ar_EG.UTF-8", "ar", "C") or language tags ("ar-SA",
// "en-US"). The first entry in a language the program speaks wins; "C" and "POSIX" mean
// English; entries in other languages are passed over.
UiLanguage ui_language_for(std::span<std::string const> preferred_languages);

struct UiTexts {
    std::string_view ok;
    std::string_view cancel;
    // The leave prompt: asked before a page with unsaved changes goes away.
    std::string_view leave_question;
    std::string_view leave_detail;
    std::string_view stay;
    std::string_view leave;
    // Context-menu items of the program's own, "_" before the letter that chooses them.
    std::string_view back;
    std::string_view forward;
    std::string_view reload;
    std::string_view print;

    // Words around pages for keyboard and screen-reader users (one block).
    // The engine's editing and copying items, as the program labels them ("_" as above).
    std::string_view cut;
    std::string_view copy;
    std::string_view paste;
    std::string_view paste_as_plain_text;
    std::string_view delete_text;
    std::string_view select_all;
    std::string_view undo;
    std::string_view redo;
    std::string_view insert_emoji;
    std::string_view input_methods;
    std::string_view unicode_control;
    std::string_view no_guesses_found;
    std::string_view ignore_spelling;
    std::string_view learn_spelling;
    std::string_view ignore_grammar;
    std::string_view copy_link;
    std::string_view copy_image;
    // The file chooser a page opens.
    std::string_view choose_file;
    std::string_view choose_files;
    std::string_view open;
    // The download notice; "{name}" and "{reason}" stand for the file's name and why.
    std::string_view downloads_notice;
    std::string_view downloaded;
    std::string_view download_failed;
    std::string_view download_failed_because;
    std::string_view open_folder;
    std::string_view close;
    std::string_view notice_keys;
    // Why a download failed.
    std::string_view failure_connection;
    std::string_view failure_stopped;
    std::string_view failure_not_written;
    std::string_view failure_not_saved;
    std::string_view failure_bad_name;
    std::string_view failure_page_moved_on;
    // The question before a download that no page of the hosted application asked for;
    // "{site}" stands for the site.
    std::string_view download_question;
    std::string_view download_detail;
    std::string_view download;
    // The sign-in dialog of a site that asks for a user name and password.
    std::string_view sign_in_request;
    std::string_view sign_in_realm;
    std::string_view sign_in_rejected;
    std::string_view user_name;
    std::string_view password;
    std::string_view sign_in;
    // The question before a page uses a device; "{devices}" stands for their list.
    std::string_view device_question;
    std::string_view device_detail;
    std::string_view allow;
    std::string_view deny;
    std::string_view camera;
    std::string_view microphone;
    std::string_view location;
    std::string_view notifications;
    // Joins the last two of a list ("camera and microphone"); ", " joins the others.
    std::string_view list_and;
    std::string_view list_comma;
    // The accessible name of the web view, when the page has no title.
    std::string_view page_content;
    // The bar over a page of another site, and its buttons (shell/desktop/site_bar.h).
    std::string_view site_bar_label;
    std::string_view site_bar_return;
    std::string_view site_bar_close;
    // The name of the bar that shows while a page loads (shell/desktop/load_progress.h).
    std::string_view loading;
    // The find bar (Ctrl+F).
    std::string_view find_placeholder;
    std::string_view find_previous;
    std::string_view find_next;
    std::string_view find_close;
    std::string_view find_no_matches;
    std::string_view find_one_match;
    // Followed by the number of matches: "Matches: 12".
    std::string_view find_matches;
    // The page's process ended ("the page stopped" page), and ended again and again.
    std::string_view page_stopped;
    std::string_view page_stopped_repeatedly;
    // Asked when a page stops answering: wait for it, or load it again (`reload`).
    std::string_view page_unresponsive_question;
    std::string_view page_unresponsive_detail;
    std::string_view wait;
    // The bar of the program's own above a page (shell/desktop/load_recovery.h): over a site's
    // own outage page that is tried again ("{wait}" stands for the wait before the next try),
    // and while the service is slow to answer. Then a wait as the bar says it ("{n}" a number).
    std::string_view outage_waiting;
    std::string_view outage_trying;
    std::string_view try_now;
    std::string_view slow_service;
    std::string_view slow_service_try_again;
    std::string_view wait_seconds;
    std::string_view wait_minutes;

    // Permission questions named for what they ask ("{devices}" as above), and the menu
    // item that forgets the answers kept for sites; the download notice when nothing could
    // show the folder ("{folder}" stands for its name).
    std::string_view use_devices_title;
    std::string_view show_notifications_title;
    std::string_view notifications_question;
    std::string_view notifications_detail;
    std::string_view reset_permissions;
    std::string_view folder_not_opened;
    // The dialog when the web view cannot be started (shell/desktop/web_view_start.h):
    // "{program}" stands for the program's name, "{folder}" for its data folder and "{code}"
    // for the engine's error code.
    std::string_view start_failed;
    std::string_view start_never_completed;
    std::string_view start_engine_files_missing;
    std::string_view start_data_folder_denied;
    std::string_view start_data_folder_in_use;
    std::string_view start_other_failure;
    std::string_view start_try_again_later;
    std::string_view start_ask_for_folder;
    std::string_view start_close_other_windows;
    // Beside the site bar's label for a page not sent securely (http://).
    std::string_view site_bar_not_secure;
    // The question about a page that downloads files without a click, and its buttons
    // (shell/desktop/download_gestures.h).
    std::string_view downloads_question;
    std::string_view downloads_detail;
    std::string_view downloads_allow;
    std::string_view downloads_block;
    // Addresses of schemes the program does not show (shell/desktop/outside_schemes.h).
    std::string_view outside_question;
    std::string_view outside_detail;
    std::string_view outside_refused;
    std::string_view outside_no_program;
};

UiTexts const& ui_texts(UiLanguage language);

// The title of a dialog a page asks for: the program's name, followed by the page's host
// when the page is another site than the hosted application (so a message from elsewhere
// never reads as the program's own). `other_site_host` is that host, or nothing for the
// hosted application's and the program's own pages.
std::string page_dialog_title(std::string_view program_name, std::optional<std::string_view> other_site_host);

// `text` with each "{name}" replaced by its value from `values`; other braces stay as they are.
struct TextValue {
    std::string_view name;
    std::string_view value;
};
std::string fill_in(std::string_view text, std::initializer_list<TextValue> values);

// `text` between a first-strong isolate (U+2068) and its pop (U+2069): a file or site name
// keeps its own direction inside a sentence of the other ("تقرير 2026 (1).csv" in English,
// "report (1).csv" in Arabic) and is shown in the order it was written.
std::string isolated(std::string_view text);

// A label's "_" mnemonic marker as Windows writes it ("&"), with a literal "&" doubled.
std::string windows_mnemonic(std::string_view label);

// A label without its "_" mnemonic marker, as a screen reader or a title reads it.
std::string without_mnemonic(std::string_view label);
// The find bar's count: "No matches", "1 match", "Matches: 12".
std::string find_count_text(UiTexts const& texts, unsigned matches);

}
