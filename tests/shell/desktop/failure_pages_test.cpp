/*
 * Checks the HTML and scripts shown when a page cannot be loaded, by searching the strings the
 * builders return; no browser runs. Two helpers cut the pages up: between takes the text between
 * two markers, and body_elements splits the body into elements that carry the language in effect
 * for their text. all_pages supplies the combinations for the markup checks, while the other tests
 * build single pages or scripts and compare their wording, order and buttons. The last tests cover
 * the escaping of the failed address and the shared style sheet.
 */
#include "shell/desktop/failure_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {
namespace {

using std::chrono::seconds;

constexpr std::string_view hosted_url = "https://attendance.example/classes/7?week=3";

// Takes the text after the first start found at or beyond from, up to the next end. A missing
// marker gives an empty string, the same as two markers with nothing between them, so a caller
// that needs a match has to check for that.
std::string between(
    std::string const& text, std::string_view start, std::string_view end, std::size_t from = 0)
{
    std::size_t const begin = text.find(start, from);
    if (begin == std::string::npos)
        return {};
    // The search for end starts behind start, since the two may share characters. The marker for
    // the html language itself ends in a quote, and a quote is also its end marker: a search from
    // begin would stop inside the start marker, while this one yields ar or en.
    std::size_t const to = text.find(end, begin + start.size());
    return to == std::string::npos ? std::string()
                                   : text.substr(begin + start.size(), to - begin - start.size());
}

bool contains(std::string const& text, std::string_view part) { return text.find(part) != std::string::npos; }

// An element of the page's body as the markup has it: its tag, its attributes (with the
// language and direction of the nearest element inside <body> that names them) and the text
// directly inside it.
struct Element {
    std::string tag;
    // Keeps the space before the first attribute, so a search for lang with a leading space
    // matches that attribute and not the tail of a longer name such as hreflang.
    std::string attributes;
    std::string own_text;
};

// Walks the open elements from the innermost outwards and returns the attributes of the first that
// has a language, from lang to the end. The direction comes along only where it is written after
// lang. The entries of open are positions in elements and must be valid there.
std::string language_in_effect(std::vector<Element> const& elements, std::vector<std::size_t> const& open)
{
    for (auto at = open.rbegin(); at != open.rend(); ++at) {
        std::string const& attributes = elements[*at].attributes;
        if (std::size_t const lang = attributes.find(" lang="); lang != std::string::npos)
            return attributes.substr(lang);
    }
    return {};
}

// Every element of <body>, in order, from the markup our builder writes (no comments, no
// attribute holding '>').
std::vector<Element> body_elements(std::string const& page)
{
    std::vector<Element> elements;
    // Holds positions and not pointers, because push_back on elements may move the elements in
    // memory.
    std::vector<std::size_t> open;
    // Starts on the body tag itself, so body is the first element. Without a body tag this is
    // npos, the loop is skipped and the result is empty.
    std::size_t at = page.find("<body>");
    std::size_t const end = page.find("</body>");
    while (at < end) {
        std::size_t const tag_end = page.find('>', at);
        std::string const tag = page.substr(at + 1, tag_end - at - 1);
        std::size_t const next = page.find('<', tag_end);
        std::string const text = page.substr(tag_end + 1, next - tag_end - 1);
        // A closing tag ends the innermost open element, and the text after it belongs to the
        // parent. For a paragraph with a, then a bold c, then d, the paragraph collects ad and the
        // bold element c.
        if (tag.starts_with('/')) {
            if (!open.empty())
                open.pop_back();
            if (!open.empty())
                elements[open.back()].own_text += text;
        } else {
            std::size_t const space = tag.find(' ');
            Element element { tag.substr(0, space), space == std::string::npos ? "" : tag.substr(space),
                text };
            // The element is not yet in open, so the search sees its ancestors alone. One that
            // names its own language is left as it is.
            if (element.attributes.find(" lang=") == std::string::npos)
                element.attributes += language_in_effect(elements, open);
            // An element closed by its own slash gets no closing tag; on the open stack it would
            // make the next closing tag pop the wrong element.
            bool const closes_itself = tag.ends_with('/');
            elements.push_back(element);
            if (!closes_itself)
                open.push_back(elements.size() - 1);
        }
        at = next;
    }
    return elements;
}

// Gives 26 pages: for each of two languages, three reasons times two kinds of page times two retry
// settings is 12, plus one certificate page. The retry status is left at its default.
std::vector<std::string> all_pages()
{
    std::vector<std::string> pages;
    for (UiLanguage language : { UiLanguage::Arabic, UiLanguage::English }) {
        for (FailureReason reason : { FailureReason::NoConnection, FailureReason::NotAnswering,
                 FailureReason::SecureConnectionFailed })
            for (FailedPage page : { FailedPage::HostedApplication, FailedPage::OtherWebSite })
                for (AutomaticRetry retry : { AutomaticRetry::Yes, AutomaticRetry::No })
                    pages.push_back(unreachable_page_html(reason, page, retry, hosted_url, language, {}));
        pages.push_back(certificate_page_html(hosted_url, language));
    }
    return pages;
}

// What a screen reader needs of every page: each text in an element that names its language
// and direction, buttons that are buttons, and a document title that is the page's heading.
TEST(FailurePages, MarkupNamesLanguageDirectionAndTitle)
{
    for (std::string const& page : all_pages()) {
        SCOPED_TRACE(between(page, "<title>", "</title>"));
        EXPECT_TRUE(page.starts_with("<!DOCTYPE html><html lang=\""));
        EXPECT_TRUE(contains(page, "<meta charset=\"utf-8\">"));
        std::vector<Element> const elements = body_elements(page);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(elements.empty());
        for (Element const& element : elements) {
            bool const has_text = element.own_text.find_first_not_of(" \n") != std::string::npos;
            if (!has_text)
                continue;
            SCOPED_TRACE(element.tag + element.attributes + ": " + element.own_text);
            // Both attributes must stand side by side in this order. An element without a language
            // of its own is judged by what language_in_effect handed down to it.
            bool const arabic = contains(element.attributes, "lang=\"ar\" dir=\"rtl\"");
            bool const english = contains(element.attributes, "lang=\"en\" dir=\"ltr\"");
            // The check after this one looks for the bytes 0xD8 and 0xD9, which begin the UTF-8
            // form of U+0600 to U+067F, where the basic Arabic letters lie. It works in both
            // directions: an element marked Arabic must hold such a letter, and one marked English
            // must not.
            EXPECT_TRUE(arabic || english);
            // Arabic letters only ever in an element marked Arabic.
            EXPECT_EQ(arabic, contains(element.own_text, "\xd8") || contains(element.own_text, "\xd9"));
        }
        // The title is the heading in the page's (the user's) language.
        std::string const language = between(page, "<html lang=\"", "\"");
        // The start marker stops short of the end of the h1 tag, so heading still begins with the
        // rest of the tag; the comparison below skips past the first closing bracket to reach the
        // text.
        std::string const heading = between(page, "<h1 lang=\"" + language + "\"", "</h1>");
        ASSERT_FALSE(heading.empty());
        EXPECT_EQ(heading.substr(heading.find('>') + 1), between(page, "<title>", "</title>"));
        // Controls are buttons, never links styled as buttons; their names are one language.
        EXPECT_FALSE(contains(page, "<a "));
        EXPECT_TRUE(contains(page, "<button type=\"button\" id=\"try-again\""));
        for (std::size_t at = page.find("<button"); at != std::string::npos;
             at = page.find("<button", at + 1)) {
            std::string const inside = between(page, ">", "</button>", at);
            // Equal first and last positions allow at most one hidden part, and the next check
            // requires one. A screen reader thus gets the button's name in one language and not
            // both.
            EXPECT_EQ(inside.find(" aria-hidden=\"true\""), inside.rfind(" aria-hidden=\"true\"")) << inside;
            EXPECT_TRUE(contains(inside, "class=\"second\"") && contains(inside, "aria-hidden=\"true\""))
                << inside;
        }
    }
}

TEST(FailurePages, TheUsersLanguageComesFirst)
{
    struct Case {
        UiLanguage language;
        std::string_view html;
        std::string_view title;
        std::string_view first;
        std::string_view second;
    };
    // clang-format off
    Case const cases[] = {
        { UiLanguage::Arabic,  "<html lang=\"ar\" dir=\"rtl\">", "تعذّر الوصول إلى الخدمة",
          "الخدمة لا تستجيب حاليًا.", "The service is not answering right now." },
        { UiLanguage::English, "<html lang=\"en\" dir=\"ltr\">", "Can't reach the service",
          "The service is not answering right now.", "الخدمة لا تستجيب حاليًا." },
    };
    // clang-format on
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.title));
        std::string const page
            = unreachable_page_html(FailureReason::NotAnswering, FailedPage::HostedApplication,
                AutomaticRetry::Yes, hosted_url, c.language, { RetryStatus::State::Waiting, seconds(8) });
        EXPECT_TRUE(contains(page, c.html));
        EXPECT_EQ(between(page, "<title>", "</title>"), c.title);
        // Both texts must be found before their order is compared: a missing second text would be
        // npos, the largest size_t, and the comparison would pass.
        ASSERT_NE(page.find(c.first), std::string::npos);
        ASSERT_NE(page.find(c.second), std::string::npos);
        EXPECT_LT(page.find(c.first), page.find(c.second));
        EXPECT_TRUE(contains(page, "<p class=\"second\""));
    }
}

// The title follows the kind of page alone, while the reason picks the sentence; for NotAnswering
// and SecureConnectionFailed the sentence also speaks of the service or of the site. The pages are
// built for English, yet both languages must be there.
TEST(FailurePages, ReasonsAndTitlesForServiceAndSite)
{
    struct Case {
        FailureReason reason;
        FailedPage page;
        std::string_view title;
        std::string_view arabic;
        std::string_view english;
    };
    // clang-format off
    Case const cases[] = {
        { FailureReason::NoConnection,           FailedPage::HostedApplication, "Can't reach the service",
          "لا يوجد اتصال بالإنترنت",              "There is no internet connection." },
        { FailureReason::NotAnswering,           FailedPage::HostedApplication, "Can't reach the service",
          "الخدمة لا تستجيب حاليًا.",              "The service is not answering right now." },
        { FailureReason::SecureConnectionFailed, FailedPage::HostedApplication, "Can't reach the service",
          "تعذّر إنشاء اتصال آمن بالخدمة.",        "The secure connection to the service failed." },
        { FailureReason::NoConnection,           FailedPage::OtherWebSite,      "Can't reach this page",
          "لا يوجد اتصال بالإنترنت",              "There is no internet connection." },
        { FailureReason::NotAnswering,           FailedPage::OtherWebSite,      "Can't reach this page",
          "الموقع لا يستجيب حاليًا.",              "The site is not answering right now." },
        { FailureReason::SecureConnectionFailed, FailedPage::OtherWebSite,      "Can't reach this page",
          "تعذّر إنشاء اتصال آمن بالموقع.",        "The secure connection to the site failed." },
    };
    // clang-format on
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.english));
        std::string const page = unreachable_page_html(
            c.reason, c.page, AutomaticRetry::No, hosted_url, UiLanguage::English, {});
        EXPECT_EQ(between(page, "<title>", "</title>"), c.title);
        EXPECT_TRUE(contains(page, c.arabic));
        EXPECT_TRUE(contains(page, c.english));
    }
}

// Pages that are tried again by themselves have a status line (a live region) and a button
// that stops and starts the tries; the others have neither.
TEST(FailurePages, StatusLineAndStopButtonOnlyWhereTriedAgain)
{
    std::string const retrying
        = unreachable_page_html(FailureReason::NotAnswering, FailedPage::HostedApplication,
            AutomaticRetry::Yes, hosted_url, UiLanguage::Arabic, { RetryStatus::State::Waiting, seconds(4) });
    EXPECT_TRUE(contains(retrying, "id=\"retry-status\" role=\"status\""));
    EXPECT_TRUE(contains(retrying, "Trying again in 4 s…"));
    EXPECT_TRUE(contains(retrying, "ستُعاد المحاولة بعد 4 ث…"));
    EXPECT_TRUE(contains(retrying, "<button type=\"button\" id=\"automatic-retries\""));
    EXPECT_TRUE(contains(retrying, "Stop automatic retries"));
    // Focus starts on Try again, once: nothing else asks for it.
    EXPECT_EQ(retrying.find("autofocus"), retrying.rfind("autofocus"));
    EXPECT_LT(retrying.find("id=\"try-again\""), retrying.find("autofocus"));

    for (std::string const& page :
        { unreachable_page_html(FailureReason::NotAnswering, FailedPage::OtherWebSite, AutomaticRetry::No,
              hosted_url, UiLanguage::Arabic, {}),
            certificate_page_html(hosted_url, UiLanguage::Arabic) }) {
        EXPECT_FALSE(contains(page, "role=\"status\""));
        EXPECT_FALSE(contains(page, "automatic-retries"));
    }
}

// Covers the wording for each state and the rounding of the wait: 8 seconds is told in seconds,
// 300 as 5 minutes and 61 as 2, because a started minute counts as a whole one. Trying and Stopped
// also carry 8 seconds, but their lines show no number.
TEST(FailurePages, StatusScriptSaysEachStateInBothLanguages)
{
    struct Case {
        RetryStatus status;
        std::string_view english_line;
        std::string_view arabic_line;
        std::string_view english_button;
    };
    // clang-format off
    Case const cases[] = {
        { { RetryStatus::State::Waiting, seconds(8) },   "Trying again in 8 s…",   "ستُعاد المحاولة بعد 8 ث…", "Stop automatic retries" },
        { { RetryStatus::State::Waiting, seconds(300) }, "Trying again in 5 min…", "ستُعاد المحاولة بعد 5 د…", "Stop automatic retries" },
        { { RetryStatus::State::Waiting, seconds(61) },  "Trying again in 2 min…", "ستُعاد المحاولة بعد 2 د…", "Stop automatic retries" },
        { { RetryStatus::State::Trying, seconds(8) },    "Trying again now…",      "تجري إعادة المحاولة الآن…", "Stop automatic retries" },
        { { RetryStatus::State::Stopped, seconds(8) },   "Automatic retries are stopped.", "أُوقفت إعادة المحاولة التلقائية.",
          "Start automatic retries" },
    };
    // clang-format on
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.english_line));
        std::string const arabic_first = retry_status_script(c.status, UiLanguage::Arabic);
        std::string const english_first = retry_status_script(c.status, UiLanguage::English);
        for (std::string const* script : { &arabic_first, &english_first }) {
            EXPECT_TRUE(contains(*script, "\"" + std::string(c.english_line) + "\""));
            EXPECT_TRUE(contains(*script, "\"" + std::string(c.arabic_line) + "\""));
            EXPECT_TRUE(contains(*script, "\"" + std::string(c.english_button) + "\""));
            // No markup written; the focus moves only onto the button put in place of the one
            // that had it.
            EXPECT_FALSE(contains(*script, "innerHTML"));
            // The script must read had before replaceWith, since taking the focused button out of
            // the document makes activeElement point elsewhere.
            EXPECT_TRUE(
                contains(*script, "const had=document.activeElement===b;b.replaceWith(n);if(had)n.focus();"));
        }
        EXPECT_LT(english_first.find(c.english_line), english_first.find(c.arabic_line));
        EXPECT_LT(arabic_first.find(c.arabic_line), arabic_first.find(c.english_line));
    }
}

TEST(FailurePages, ButtonsScriptSendsOnlyTheUsersClicksAndTheirRequestsAreKnown)
{
    std::string const script = failure_page_buttons_script("post");
    // isTrusted is false for events that a script dispatches, which lets the handler tell them
    // from the user's own clicks.
    EXPECT_TRUE(contains(script, "e.isTrusted"));
    EXPECT_TRUE(script.ends_with("})(post);"));
    // The request must match in full: another case, a trailing space or the name wrapped in JSON
    // gives nullopt.
    EXPECT_EQ(failure_page_request_of("try-again"), FailurePageRequest::TryAgain);
    EXPECT_EQ(failure_page_request_of("automatic-retries"), FailurePageRequest::ToggleAutomaticRetries);
    for (std::string_view other : { "", "Try-again", "try-again ", "reload", "{\"cmd\":\"try-again\"}" })
        EXPECT_EQ(failure_page_request_of(other), std::nullopt) << other;
}

TEST(FailurePages, TheFailedAddressIsOnlyEverEscapedText)
{
    // An address whose text would end the attribute and open a script.
    std::string_view const hostile = "https://attendance.example/x?\"><script>alert(1)</script>&'";
    // The ampersand and the angle brackets are replaced while the quotes stay: the address appears
    // as text inside a code element and not as an attribute value.
    std::string_view const escaped
        = "https://attendance.example/x?\"&gt;&lt;script&gt;alert(1)&lt;/script&gt;&amp;'";
    for (std::string const& page :
        { unreachable_page_html(FailureReason::NotAnswering, FailedPage::OtherWebSite, AutomaticRetry::No,
              hostile, UiLanguage::Arabic, {}),
            certificate_page_html(hostile, UiLanguage::English) }) {
        EXPECT_FALSE(contains(page, "<script"));
        // The page names no address of its own: the only one is the certificate page's text.
        std::string rest = page;
        // Only the first occurrence is erased, so a page that showed the address twice would fail
        // the check below.
        if (std::size_t const at = rest.find(escaped); at != std::string::npos)
            rest.erase(at, escaped.size());
        EXPECT_FALSE(contains(rest, "://"));
    }
    EXPECT_TRUE(contains(certificate_page_html(hostile, UiLanguage::Arabic),
        "<p class=\"url\" lang=\"en\" dir=\"ltr\"><code>" + std::string(escaped) + "</code></p>"));
    // No Try-again button for anything but http and https, whatever its case.
    for (std::string_view other :
        { "javascript:alert(1)", "about:blank", "data:text/html,x", "file:///etc/passwd", "https://", "" }) {
        SCOPED_TRACE(std::string(other));
        EXPECT_FALSE(contains(unreachable_page_html(FailureReason::NotAnswering, FailedPage::OtherWebSite,
                                  AutomaticRetry::No, other, UiLanguage::English, {}),
            "try-again"));
    }
    // The counterpart to the loop above, which a builder that left out the button everywhere would
    // also pass.
    EXPECT_TRUE(contains(unreachable_page_html(FailureReason::NotAnswering, FailedPage::OtherWebSite,
                             AutomaticRetry::No, "HTTP://Example.ORG/", UiLanguage::English, {}),
        "id=\"try-again\""));
}

TEST(FailurePages, OneStyleThatFollowsContrastColoursAndMotionWishes)
{
    std::string const certificate = certificate_page_html(hosted_url, UiLanguage::Arabic);
    // The two pages differ in builder and language, so equal style text shows that one sheet
    // serves both.
    std::string const unreachable = unreachable_page_html(FailureReason::NoConnection,
        FailedPage::HostedApplication, AutomaticRetry::Yes, hosted_url, UiLanguage::English, {});
    std::string const style = between(certificate, "<style>", "</style>");
    EXPECT_EQ(style, between(unreachable, "<style>", "</style>"));
    // Dark like the loading screen, with its text colour and its sky-blue accent.
    EXPECT_TRUE(contains(style, "background-color:#0f172a"));
    EXPECT_TRUE(contains(style, "color:#94a3b8"));
    EXPECT_TRUE(contains(style, "background-color:#38bdf8"));
    EXPECT_TRUE(contains(style, "@media (prefers-contrast:more){body{background-color:#000}"));
    EXPECT_TRUE(contains(style, "@media (forced-colors:active){"));
    EXPECT_TRUE(contains(style, "@media (prefers-reduced-motion:reduce){*{transition:none!important;"));
    // Nothing of the page's is fetched: no element or rule that loads anything.
    for (std::string const& page : { certificate, unreachable })
        for (std::string_view fetching : { "<script", "<link", "<img", "<iframe", "<object", "<embed",
                 "src=", "url(", "@import", "@font-face", "srcset", "href=" })
            EXPECT_FALSE(contains(page, fetching)) << fetching;
}

}
}
