#include "shell/desktop/failure_pages.h"

#include "base/ascii_case.h"
#include "content/app_origin.h"
#include "shell/desktop/ui_text.h"

#include <string>

namespace orbelwick {

namespace {

// One text of a page in both languages.
struct Wording {
    std::string_view arabic;
    std::string_view english;
};

// The same, made up when the page is built (a number in it).
struct Text {
    std::string arabic;
    std::string english;

    Text(Wording wording)
        : arabic(wording.arabic)
        , english(wording.english)
    {
    }
    Text(std::string arabic_text, std::string english_text)
        : arabic(std::move(arabic_text))
        , english(std::move(english_text))
    {
    }
};

constexpr Wording unreachable_service_title { "تعذّر الوصول إلى الخدمة", "Can't reach the service" };
constexpr Wording unreachable_page_title { "تعذّر الوصول إلى الصفحة", "Can't reach this page" };
constexpr Wording no_connection {
    "لا يوجد اتصال بالإنترنت. تأكّد من اتصال الجهاز بالشبكة.",
    "There is no internet connection. Check that this computer is connected to the network.",
};
constexpr Wording service_not_answering { "الخدمة لا تستجيب حاليًا.",
    "The service is not answering right now." };
constexpr Wording site_not_answering { "الموقع لا يستجيب حاليًا.", "The site is not answering right now." };
constexpr Wording service_secure_connection_failed {
    "تعذّر إنشاء اتصال آمن بالخدمة.",
    "The secure connection to the service failed.",
};
constexpr Wording site_secure_connection_failed {
    "تعذّر إنشاء اتصال آمن بالموقع.",
    "The secure connection to the site failed.",
};
constexpr Wording not_secure_title { "الاتصال غير آمن", "Connection not secure" };
constexpr Wording certificate_not_verified {
    "تعذّر التحقّق من شهادة الموقع، فلم تُفتح الصفحة لأن الاتصال قد لا يكون خاصًا.",
    "The site's certificate could not be verified, so the page was not opened: the connection may not be "
    "private.",
};
constexpr Wording try_again { "إعادة المحاولة", "Try again" };
constexpr Wording retrying_by_itself { "سنعيد المحاولة تلقائيًا.", "Trying again automatically." };
constexpr Wording trying_now { "تجري إعادة المحاولة الآن…", "Trying again now…" };
constexpr Wording retries_stopped { "أُوقفت إعادة المحاولة التلقائية.", "Automatic retries are stopped." };
constexpr Wording stop_retries { "إيقاف إعادة المحاولة التلقائية", "Stop automatic retries" };
constexpr Wording start_retries { "استئناف إعادة المحاولة التلقائية", "Start automatic retries" };

// The elements that the shell's scripts find.
constexpr std::string_view try_again_id = "try-again";
constexpr std::string_view automatic_retries_id = "automatic-retries";
constexpr std::string_view retry_status_id = "retry-status";

// The shared look: the loading screen's background, text colour, font list and sky-blue
// accent; everything centred in the viewport and kept readable in a small window (it
// scrolls rather than clips) and at any zoom. More contrast: black, white and a yellow focus
// ring; forced colours: the system's, with every control outlined; reduced motion: nothing
// moves.
constexpr std::string_view page_style
    = "html{height:100%}"
      "body{margin:0;min-height:100%;box-sizing:border-box;padding:24px;"
      "display:flex;align-items:center;justify-content:center;"
      "background-color:#0f172a;color:#94a3b8;text-align:center;"
      "font-family:system-ui,-apple-system,BlinkMacSystemFont,'Segoe UI',"
      "Roboto,Oxygen,Ubuntu,Cantarell,sans-serif}"
      "main{max-width:34rem}"
      ".mark{display:block;margin:0 auto 20px}"
      "h1{margin:0;color:#e2e8f0;font-size:24px;font-weight:600;line-height:1.5}"
      "p{margin:0;color:#cbd5e1;font-size:16px;line-height:1.7}"
      "p.second{color:#94a3b8;font-size:14px;line-height:1.5}"
      ".group+.group{margin-top:18px}"
      ".url{margin-top:8px;color:#94a3b8;font-size:13px;overflow-wrap:anywhere}"
      ".status p{color:#94a3b8;font-size:14px;line-height:1.5}"
      ".actions{margin-top:32px;display:flex;flex-direction:column;align-items:center;gap:14px}"
      ".button{margin:0;padding:10px 36px;border:2px solid #38bdf8;border-radius:8px;"
      "background-color:#38bdf8;color:#0f172a;font-family:inherit;font-size:17px;font-weight:600;"
      "line-height:1.5;cursor:pointer;transition:background-color .15s}"
      ".button span{display:block}"
      ".button .second{color:#0f172a;font-size:13px;font-weight:500}"
      ".button:hover{background-color:#7dd3fc;border-color:#7dd3fc}"
      ".button:focus-visible{outline:2px solid #e2e8f0;outline-offset:3px}"
      ".quiet{padding:6px 20px;border-width:1px;background-color:transparent;color:#7dd3fc;"
      "font-size:14px;font-weight:500}"
      ".quiet .second{color:#7dd3fc;font-size:12px}"
      ".quiet:hover{background-color:#1e293b;border-color:#38bdf8}"
      "@media (prefers-contrast:more){"
      "body{background-color:#000}"
      "h1,p,p.second,.url,.status p{color:#fff}"
      ".button,.button:hover{background-color:#fff;border-color:#fff;color:#000}"
      ".button .second{color:#000}"
      ".quiet,.quiet:hover{background-color:#000;color:#fff}"
      ".quiet .second{color:#fff}"
      ".button:focus-visible{outline:3px solid #ffd500;outline-offset:3px}"
      ".mark circle,.mark path{stroke:#fff}"
      ".mark .dot{fill:#fff;stroke:none}}"
      "@media (forced-colors:active){"
      ".button{border:2px solid ButtonText}"
      ".button:focus-visible{outline:3px solid Highlight}"
      ".mark circle,.mark path{stroke:CanvasText}"
      ".mark .dot{fill:CanvasText;stroke:none}}"
      "@media (prefers-reduced-motion:reduce){*{transition:none!important;animation:none!important}}";

// A ring like the loading screen's spinner, standing still, with an exclamation mark.
constexpr std::string_view mark
    = "<svg class=\"mark\" width=\"46\" height=\"46\" viewBox=\"0 0 46 46\" aria-hidden=\"true\">"
      "<circle cx=\"23\" cy=\"23\" r=\"21.5\" fill=\"none\" stroke=\"#38bdf8\" stroke-width=\"3\"/>"
      "<path d=\"M23 12v14\" stroke=\"#38bdf8\" stroke-width=\"3\" stroke-linecap=\"round\"/>"
      "<circle class=\"dot\" cx=\"23\" cy=\"32.5\" r=\"2\" fill=\"#38bdf8\"/></svg>";

// `text` as HTML text (never markup). Quotes stay as they are: no text goes into an
// attribute.
std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// `text` as a JavaScript string literal, safe inside any script.
std::string js_string(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        unsigned char const byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '<') {
            out += "\\u003c";
        } else if (byte < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else if (byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
            && (static_cast<unsigned char>(text[i + 2]) == 0xA8
                || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            // LINE SEPARATOR and PARAGRAPH SEPARATOR end a line in older script engines.
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

bool is_web_url(std::string_view url)
{
    // Something must follow the scheme.
    auto const web_scheme = [&](std::string_view prefix) {
        return url.size() > prefix.size() && starts_with_ignoring_case(url, prefix);
    };
    return web_scheme("https://") || web_scheme("http://");
}

// The user's language first, the other one second.
struct LanguageOrder {
    UiLanguage first;
    UiLanguage second;
};

LanguageOrder order_for(UiLanguage language)
{
    switch (language) {
    case UiLanguage::Arabic:
        return { UiLanguage::Arabic, UiLanguage::English };
    case UiLanguage::English:
        break;
    }
    return { UiLanguage::English, UiLanguage::Arabic };
}

std::string_view text_in(Text const& text, UiLanguage language)
{
    switch (language) {
    case UiLanguage::Arabic:
        return text.arabic;
    case UiLanguage::English:
        break;
    }
    return text.english;
}

std::string language_attributes(UiLanguage language)
{
    switch (language) {
    case UiLanguage::Arabic:
        return "lang=\"ar\" dir=\"rtl\"";
    case UiLanguage::English:
        break;
    }
    return "lang=\"en\" dir=\"ltr\"";
}

// `text` in the user's language in a `tag` element, then in the other language in a smaller
// line under it; `second_attributes` go on that second element.
std::string bilingual(std::string_view tag, Text const& text, UiLanguage language,
    std::string_view second_tag = "p", std::string_view second_attributes = "")
{
    LanguageOrder const order = order_for(language);
    std::string html = "<" + std::string(tag) + " " + language_attributes(order.first) + ">"
        + escaped(text_in(text, order.first)) + "</" + std::string(tag) + ">";
    html += "<" + std::string(second_tag) + " class=\"second\" " + language_attributes(order.second)
        + std::string(second_attributes) + ">" + escaped(text_in(text, order.second)) + "</"
        + std::string(second_tag) + ">";
    return html;
}

// A button whose name is its label in the user's language; the other language's label is
// shown under it but left out of the name, so that a screen reader says one language.
std::string button(
    std::string_view id, std::string_view classes, Text const& label, UiLanguage language, bool autofocus)
{
    // The name is given as well as shown, so that a change of it is a change of an attribute,
    // which the engines report.
    return "<button type=\"button\" id=\"" + std::string(id) + "\" class=\"" + std::string(classes)
        + "\" aria-label=\"" + escaped(text_in(label, order_for(language).first)) + "\""
        + (autofocus ? " autofocus" : "") + ">"
        + bilingual("span", label, language, "span", " aria-hidden=\"true\"") + "</button>";
}

// The Try-again button of a page the program lost: it opens `url` again itself.
std::string reopen_button(std::string_view url, UiLanguage language)
{
    std::string script = "location.href=" + js_string(url);
    std::string attribute;
    for (char c : escaped(script))
        attribute += c == '"' ? std::string("&quot;") : std::string(1, c);
    return "<button type=\"button\" id=\"reopen\" class=\"button\" autofocus onclick=\"" + attribute + "\">"
        + bilingual("span", try_again, language, "span", " aria-hidden=\"true\"") + "</button>";
}

// "in 8 s", "in 5 min": the wait before the next try, in both languages.
Text wait_text(std::chrono::seconds wait)
{
    long long const seconds = wait.count() < 0 ? 0 : wait.count();
    if (seconds < 60) {
        std::string const n = std::to_string(seconds);
        return { "ستُعاد المحاولة بعد " + n + " ث…", "Trying again in " + n + " s…" };
    }
    std::string const n = std::to_string((seconds + 59) / 60);
    return { "ستُعاد المحاولة بعد " + n + " د…", "Trying again in " + n + " min…" };
}

Text status_text(RetryStatus status)
{
    switch (status.state) {
    case RetryStatus::State::Waiting:
        return wait_text(status.wait);
    case RetryStatus::State::Trying:
        return trying_now;
    case RetryStatus::State::Stopped:
        return retries_stopped;
    }
    return trying_now;
}

Wording const& toggle_label(RetryStatus status)
{
    return status.state == RetryStatus::State::Stopped ? start_retries : stop_retries;
}

// What one page says, top to bottom; page_html() lays it out. A page of a new kind is its
// wordings and one of these.
struct PageText {
    Wording title;
    Wording explanation;
    // The failed address shown as text (left to right whatever the language), or nothing.
    std::string_view address_shown {};
    // Where Try again goes; no button unless it is a web address.
    std::string_view try_again_url {};
    // A page the program lost rather than a failed load: Try again opens it again by itself
    // (a web page or a page of the app origin), with no help from the shell.
    std::string_view reopen_url {};
    // The status line and the stop/start button, for pages that are tried again by themselves.
    std::optional<RetryStatus> automatic_retries {};
};

std::string page_html(PageText const& text, UiLanguage language)
{
    LanguageOrder const order = order_for(language);
    std::string body = "<div class=\"group\">" + bilingual("h1", text.title, language) + "</div>";
    body += "<div class=\"group\">" + bilingual("p", text.explanation, language);
    if (!text.address_shown.empty())
        body += "<p class=\"url\" lang=\"en\" dir=\"ltr\"><code>" + escaped(text.address_shown)
            + "</code></p>";
    body += "</div>";
    if (text.automatic_retries)
        body += "<div class=\"group status\" id=\"" + std::string(retry_status_id) + "\" role=\"status\">"
            + bilingual("p", status_text(*text.automatic_retries), language) + "</div>";

    std::string actions;
    if (is_web_url(text.try_again_url))
        actions += button(try_again_id, "button", try_again, language, true);
    if (!text.reopen_url.empty())
        actions += reopen_button(text.reopen_url, language);
    if (text.automatic_retries)
        actions += button(automatic_retries_id, "button quiet", toggle_label(*text.automatic_retries),
            language, actions.empty());
    if (!actions.empty())
        body += "<div class=\"actions\">" + actions + "</div>";

    return "<!DOCTYPE html><html " + language_attributes(order.first)
        + "><head><meta charset=\"utf-8\">"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
          "<title>"
        + escaped(text_in(text.title, order.first)) + "</title><style>" + std::string(page_style)
        + "</style></head><body><main>" + std::string(mark) + body + "</main></body></html>";
}

Wording const& reason_wording(FailureReason reason, FailedPage page)
{
    bool const service = page == FailedPage::HostedApplication;
    switch (reason) {
    case FailureReason::NoConnection:
        return no_connection;
    case FailureReason::NotAnswering:
        return service ? service_not_answering : site_not_answering;
    case FailureReason::SecureConnectionFailed:
        return service ? service_secure_connection_failed : site_secure_connection_failed;
    }
    return service_not_answering;
}

constexpr std::string_view try_again_message = "try-again";
constexpr std::string_view toggle_message = "automatic-retries";

}

std::string unreachable_page_html(FailureReason reason, FailedPage page_kind, AutomaticRetry retry,
    std::string_view failed_url, UiLanguage language, RetryStatus status)
{
    PageText text {
        .title
        = page_kind == FailedPage::HostedApplication ? unreachable_service_title : unreachable_page_title,
        .explanation = reason_wording(reason, page_kind),
        .try_again_url = failed_url,
    };
    switch (retry) {
    case AutomaticRetry::Yes:
        text.automatic_retries = status;
        break;
    case AutomaticRetry::No:
        break;
    }
    return page_html(text, language);
}

std::string page_stopped_html(AutomaticRetry retry, std::string_view page_url, UiLanguage language)
{
    UiTexts const& arabic = ui_texts(UiLanguage::Arabic);
    UiTexts const& english = ui_texts(UiLanguage::English);
    PageText text {
        .title = { arabic.page_stopped, english.page_stopped },
        .explanation = retry == AutomaticRetry::Yes
            ? retrying_by_itself
            : Wording { arabic.page_stopped_repeatedly, english.page_stopped_repeatedly },
    };
    if (is_web_url(page_url) || app_origin_of_url(page_url))
        text.reopen_url = page_url;
    return page_html(text, language);
}

std::string certificate_page_html(std::string_view failed_url, UiLanguage language)
{
    return page_html(
        {
            .title = not_secure_title,
            .explanation = certificate_not_verified,
            .address_shown = failed_url,
            .try_again_url = failed_url,
        },
        language);
}

std::optional<FailurePageRequest> failure_page_request_of(std::string_view message)
{
    if (message == try_again_message)
        return FailurePageRequest::TryAgain;
    if (message == toggle_message)
        return FailurePageRequest::ToggleAutomaticRetries;
    return std::nullopt;
}

std::string failure_page_buttons_script(std::string_view post_function)
{
    // Runs once per document and world; only clicks the user made (isTrusted) count. One
    // listener for the document, so that a button put in place of another still works.
    return "(function(post){if(window.orbelwickFailurePageButtons)return;"
           "window.orbelwickFailurePageButtons=true;const messages=new Map([["
        + js_string(try_again_id) + "," + js_string(try_again_message) + "],["
        + js_string(automatic_retries_id) + "," + js_string(toggle_message)
        + "]]);document.addEventListener(\"click\",function(e){if(!e.isTrusted||!e.target.closest)return;"
          "const b=e.target.closest(\"button\");if(b&&messages.has(b.id))post(messages.get(b.id));});})("
        + std::string(post_function) + ");";
}

std::string retry_status_script(RetryStatus status, UiLanguage language)
{
    LanguageOrder const order = order_for(language);
    Text const line = status_text(status);
    Text const label = toggle_label(status);
    // New nodes in place of the old ones: an engine reports a node replaced inside a live
    // region but nothing for a text changed in place, and nothing for a button renamed. The
    // stop/start button is replaced too, with its new name; when it had the focus its
    // replacement takes it, so that a screen reader says the new name at once.
    return "(function(t){const s=document.getElementById(" + js_string(retry_status_id)
        + ");if(s){const "
          "p=s.getElementsByTagName(\"p\");[t[0],t[1]].forEach(function(text,i){if(!p[i])return;"
          "const n=p[i].cloneNode(false);n.textContent=text;p[i].replaceWith(n);});}"
          "const b=document.getElementById("
        + js_string(automatic_retries_id)
        + ");if(!b||b.getAttribute(\"aria-label\")===t[2])return;const n=b.cloneNode(true);"
          "const "
          "l=n.getElementsByTagName(\"span\");if(l.length>=2){l[0].textContent=t[2];l[1].textContent=t[3];}"
          "n.setAttribute(\"aria-label\",t[2]);const had=document.activeElement===b;b.replaceWith(n);"
          "if(had)n.focus();})(["
        + js_string(text_in(line, order.first)) + "," + js_string(text_in(line, order.second)) + ","
        + js_string(text_in(label, order.first)) + "," + js_string(text_in(label, order.second)) + "]);";
}

}
