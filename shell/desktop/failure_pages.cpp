#include "shell/desktop/failure_pages.h"

#include "content/app_origin.h"
#include "shell/desktop/ui_text.h"

namespace orbelwick {

namespace {

// One text of a page in both languages: the Arabic line, then the English line under it.
struct Wording {
    std::string_view arabic;
    std::string_view english;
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
constexpr Wording retrying_by_itself { "سنعيد المحاولة تلقائيًا.", "Trying again automatically." };
constexpr Wording not_secure_title { "الاتصال غير آمن", "Connection not secure" };
constexpr Wording certificate_not_verified {
    "تعذّر التحقّق من شهادة الموقع، فلم تُفتح الصفحة لأن الاتصال قد لا يكون خاصًا.",
    "The site's certificate could not be verified, so the page was not opened: the connection may not be "
    "private.",
};
constexpr Wording try_again { "إعادة المحاولة", "Try again" };

// The shared look: the loading screen's background, text colour, font list and sky-blue
// accent; everything centred in the viewport and kept readable in a small window (it
// scrolls rather than clips) and at any zoom.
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
      ".en{color:#94a3b8;font-size:14px;line-height:1.5}"
      ".group+.group{margin-top:18px}"
      ".url{margin-top:8px;color:#94a3b8;font-size:13px;overflow-wrap:anywhere}"
      ".button{display:inline-block;margin-top:32px;padding:10px 36px;"
      "border-radius:8px;background-color:#38bdf8;color:#0f172a;"
      "font-size:17px;font-weight:600;line-height:1.5;text-decoration:none}"
      ".button .en{display:block;color:#0f172a;font-size:13px;font-weight:500}"
      ".button:hover{background-color:#7dd3fc}"
      ".button:focus-visible{outline:2px solid #e2e8f0;outline-offset:3px}";

// A ring like the loading screen's spinner, standing still, with an exclamation mark.
constexpr std::string_view mark
    = "<svg class=\"mark\" width=\"46\" height=\"46\" viewBox=\"0 0 46 46\" aria-hidden=\"true\">"
      "<circle cx=\"23\" cy=\"23\" r=\"21.5\" fill=\"none\" stroke=\"#38bdf8\" stroke-width=\"3\"/>"
      "<path d=\"M23 12v14\" stroke=\"#38bdf8\" stroke-width=\"3\" stroke-linecap=\"round\"/>"
      "<circle cx=\"23\" cy=\"32.5\" r=\"2\" fill=\"#38bdf8\"/></svg>";

// `text` as HTML text or attribute value.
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
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool is_web_url(std::string_view url)
{
    auto const starts_with_ignoring_case = [&](std::string_view prefix) {
        if (url.size() <= prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    return starts_with_ignoring_case("https://") || starts_with_ignoring_case("http://");
}

// The English line under an Arabic one.
std::string english_line(std::string_view text)
{
    return "<p class=\"en\" lang=\"en\" dir=\"ltr\">" + std::string(text) + "</p>";
}

std::string title_group(Wording const& title)
{
    return "<div class=\"group\"><h1>" + std::string(title.arabic) + "</h1>" + english_line(title.english)
        + "</div>";
}

std::string text_group(Wording const& text, std::string const& extra = {})
{
    return "<div class=\"group\"><p>" + std::string(text.arabic) + "</p>" + english_line(text.english) + extra
        + "</div>";
}

// The Try-again button, a link to `url`.
std::string button_link(std::string_view url)
{
    return "<a class=\"button\" href=\"" + escaped(url) + "\" autofocus>" + std::string(try_again.arabic)
        + "<span class=\"en\" lang=\"en\" dir=\"ltr\">" + std::string(try_again.english) + "</span></a>";
}

std::string try_again_link(std::string_view failed_url)
{
    if (!is_web_url(failed_url))
        return {};
    return button_link(failed_url);
}

std::string page(std::string const& body)
{
    return "<!DOCTYPE html><html lang=\"ar\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>Orbelwick</title><style>"
        + std::string(page_style) + "</style></head><body><main>" + std::string(mark) + body
        + "</main></body></html>";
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

}

std::string unreachable_page_html(
    FailureReason reason, FailedPage page_kind, AutomaticRetry retry, std::string_view failed_url)
{
    std::string body = title_group(
        page_kind == FailedPage::HostedApplication ? unreachable_service_title : unreachable_page_title);
    body += text_group(reason_wording(reason, page_kind));
    switch (retry) {
    case AutomaticRetry::Yes:
        body += text_group(retrying_by_itself);
        break;
    case AutomaticRetry::No:
        break;
    }
    body += try_again_link(failed_url);
    return page(body);
}

std::string page_stopped_html(AutomaticRetry retry, std::string_view page_url)
{
    UiTexts const& arabic = ui_texts(UiLanguage::Arabic);
    UiTexts const& english = ui_texts(UiLanguage::English);
    std::string body = title_group({ arabic.page_stopped, english.page_stopped });
    switch (retry) {
    case AutomaticRetry::Yes:
        body += text_group(retrying_by_itself);
        break;
    case AutomaticRetry::No:
        body += text_group({ arabic.page_stopped_repeatedly, english.page_stopped_repeatedly });
        break;
    }
    if (is_web_url(page_url) || app_origin_of_url(page_url))
        body += button_link(page_url);
    return page(body);
}

std::string certificate_page_html(std::string_view failed_url)
{
    std::string body = title_group(not_secure_title);
    body += text_group(certificate_not_verified,
        "<p class=\"url\" dir=\"ltr\"><code>" + escaped(failed_url) + "</code></p>");
    body += try_again_link(failed_url);
    return page(body);
}

}
