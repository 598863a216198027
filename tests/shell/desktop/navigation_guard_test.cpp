#include "shell/desktop/navigation_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <string_view>

namespace orbelwick {
namespace {

constexpr std::string_view linux_app = "orbelwick://localhost";
constexpr std::string_view windows_app = "http://orbelwick.localhost";
constexpr std::string_view hosted = "https://attendance.orbelwick.com";

struct NavigationCase {
    std::string_view target;
    NavigationVerdict on_linux;
    NavigationVerdict on_windows;
};

constexpr auto allow = NavigationVerdict::Allow;
constexpr auto refuse = NavigationVerdict::Refuse;

// clang-format off
constexpr NavigationCase navigation_cases[] = {
    // Each backend's own app origin, exactly, and nothing else on loopback.
    { "orbelwick://localhost/index.html",              allow,  refuse },
    { "orbelwick://localhost",                         allow,  refuse },
    { "orbelwick://localhost:1/",                      refuse, refuse },
    { "orbelwick://LOCALHOST/",                        refuse, refuse },
    { "http://orbelwick.localhost/index.html",         refuse, allow },
    { "http://orbelwick.localhost:80/",                refuse, allow },
    { "HTTP://ORBELWICK.LOCALHOST/",                   refuse, allow },
    { "http://orbelwick.localhost:47832/",             refuse, refuse },
    { "https://orbelwick.localhost/",                  refuse, refuse },
    { "http://orbelwick.localhost./",                  refuse, refuse },
    { "ws://orbelwick.localhost/",                     refuse, refuse },
    // Loopback by name.
    { "http://localhost/",                             refuse, refuse },
    { "https://localhost:8443/login",                  refuse, refuse },
    { "http://localhost./",                            refuse, refuse },
    { "http://evil.localhost:3000/",                   refuse, refuse },
    { "http://a.b.localhost/",                         refuse, refuse },
    { "http://ip6-localhost/",                         refuse, refuse },
    { "http://localhost.localdomain/",                 refuse, refuse },
    { "http://local%68ost/",                           refuse, refuse },
    // Loopback by address, in every spelling a URL parser turns into one.
    { "http://127.0.0.1:8080/",                        refuse, refuse },
    { "http://127.255.255.254/",                       refuse, refuse },
    { "http://127.1/",                                 refuse, refuse },
    { "http://2130706433/",                            refuse, refuse },
    { "http://0x7f.0.0.1/",                            refuse, refuse },
    { "http://0177.0.0.1/",                            refuse, refuse },
    { "http://0.0.0.0:8000/",                          refuse, refuse },
    { "http://0/",                                     refuse, refuse },
    { "http://[::1]:8000/",                            refuse, refuse },
    { "http://[0:0:0:0:0:0:0:1]/",                     refuse, refuse },
    { "http://[::]/",                                  refuse, refuse },
    { "http://[::ffff:127.0.0.1]/",                    refuse, refuse },
    { "http://[::ffff:7f00:2]/",                       refuse, refuse },
    { "http://[::127.0.0.1]/",                         refuse, refuse },
    { "blob:http://localhost:3000/5f0c",               refuse, refuse },
    // Not loopback.
    { "https://attendance.orbelwick.com/login",        allow,  allow },
    { "https://localhost.example.com/",                allow,  allow },
    { "https://example.com/localhost",                 allow,  allow },
    { "http://128.0.0.1/",                             allow,  allow },
    { "http://126.255.255.255/",                       allow,  allow },
    { "http://10.0.0.1/",                              allow,  allow },
    { "http://[::1:0:0:1]/",                           allow,  allow },
    { "http://[2001:db8::1]/",                         allow,  allow },
    { "http://[::ffff:808:808]/",                      allow,  allow },
    { "http://[1::1]/",                                allow,  allow },
    { "http://xn--localhost-r8a/",                     allow,  allow },
    { "about:blank",                                   allow,  allow },
    { "about:srcdoc",                                  allow,  allow },
    { "data:text/html,<p>hello</p>",                   allow,  allow },
    { "blob:https://attendance.orbelwick.com/5f0c",    allow,  allow },
    { "mailto:office@example.com",                     allow,  allow },
    // Not an absolute URL, or one that hides its host behind user information.
    { "",                                              refuse, refuse },
    { "/login",                                        refuse, refuse },
    { "http://user@localhost/",                        refuse, refuse },
    { "http://attendance.orbelwick.com@localhost/",    refuse, refuse },
    { "http://",                                       refuse, refuse },
};
// clang-format on

TEST(NavigationGuard, OnlyTheBackendsOwnOriginIsReachableOnLoopback)
{
    for (auto const& c : navigation_cases) {
        EXPECT_EQ(judge_navigation(c.target, linux_app, hosted), c.on_linux) << "Linux: " << c.target;
        EXPECT_EQ(judge_navigation(c.target, windows_app, hosted), c.on_windows) << "Windows: " << c.target;
        EXPECT_EQ(judge_navigation(c.target, windows_app), c.on_windows)
            << "Windows, no hosted origin: " << c.target;
    }
}

TEST(NavigationGuard, AHostedOriginOnLoopbackIsReachableExactly)
{
    // A build made for a local stand-in of the hosted application.
    constexpr std::string_view local_hosted = "https://localhost:47832";
    EXPECT_EQ(judge_navigation("https://localhost:47832/login", linux_app, local_hosted), allow);
    EXPECT_EQ(judge_navigation("blob:https://localhost:47832/5f0c", linux_app, local_hosted), allow);
    EXPECT_EQ(judge_navigation("http://localhost:47832/login", linux_app, local_hosted), refuse);
    EXPECT_EQ(judge_navigation("https://localhost:47833/", linux_app, local_hosted), refuse);
    EXPECT_EQ(judge_navigation("https://127.0.0.1:47832/", linux_app, local_hosted), refuse);
    EXPECT_EQ(judge_navigation("http://orbelwick.localhost:47832/", linux_app, local_hosted), refuse);
}

TEST(NavigationGuard, LoopbackHosts)
{
    for (std::string_view host : { "localhost", "LocalHost", "localhost.", "x.localhost", "127.0.0.1",
             "0.0.0.0", "[::1]", "[::]", "[::ffff:7f00:1]", "localhost6" })
        EXPECT_TRUE(is_loopback_host(host)) << host;
    for (std::string_view host :
        { "", ".", "localhostx", "xlocalhost", "localhost.com", "128.0.0.1", "1.2.3.4", "127.0.0",
            "127.0.0.1.2", "[::1:0:0:1]", "[fe80::1]", "[:::1]", "[1:2:3:4:5:6:7:8:9]", "[::1" })
        EXPECT_FALSE(is_loopback_host(host)) << host;
}

TEST(NavigationGuard, AddressesThatReachOnlyThisMachineOrItsLink)
{
    for (std::string_view address : { "127.0.0.1", "127.255.0.9", "0.0.0.0", "169.254.169.254", "::1",
             "::", "fe80::1", "FE80::1%eth0", "febf::ffff", "::ffff:127.0.0.1", "::ffff:7f00:1",
             "::ffff:169.254.1.1", "::127.0.0.1", "not an address", "" })
        EXPECT_TRUE(is_local_only_address(address)) << address;
    for (std::string_view address : { "192.0.2.7", "10.0.0.1", "169.253.255.255", "169.255.0.1", "128.0.0.1",
             "2001:db8::1", "fec0::1", "fe7f::1", "::ffff:192.0.2.7", "::2:0:0:1" })
        EXPECT_FALSE(is_local_only_address(address)) << address;

    std::vector<std::string> const public_only { "192.0.2.7", "2001:db8::1" };
    std::vector<std::string> const one_loopback { "192.0.2.7", "127.0.0.1" };
    EXPECT_EQ(judge_resolved_addresses(public_only), NavigationVerdict::Allow);
    EXPECT_EQ(judge_resolved_addresses(one_loopback), NavigationVerdict::Refuse);
    EXPECT_EQ(judge_resolved_addresses({}), NavigationVerdict::Allow);
}

TEST(NavigationGuard, NamesResolvedBeforeANavigationGoesOn)
{
    constexpr std::string_view app = "orbelwick://localhost";
    constexpr std::string_view hosted = "https://attendance.example";
    struct Case {
        std::string_view url;
        std::optional<std::string> name;
    };
    Case const cases[] = {
        { "http://loop.test:8080/", "loop.test" },
        { "https://Other.Example/page", "other.example" },
        // The hosted site and the program's own pages are not looked up; another port of
        // the hosted host is another origin.
        { "https://attendance.example/login", std::nullopt },
        { "https://attendance.example:8443/", "attendance.example" },
        { "orbelwick://localhost/index.html", std::nullopt },
        // Addresses are judged as written; other schemes reach no network by name.
        { "http://192.0.2.7/", std::nullopt },
        { "http://[2001:db8::1]/", std::nullopt },
        { "data:text/html,x", std::nullopt },
        { "about:blank", std::nullopt },
        { "mailto:a@loop.test", std::nullopt },
        { "not a url", std::nullopt },
    };
    for (Case const& c : cases)
        EXPECT_EQ(name_to_resolve(c.url, app, hosted), c.name) << c.url;

    // Link-local addresses written out are refused as loopback ones are.
    EXPECT_EQ(judge_navigation("http://169.254.169.254/latest", app, hosted), NavigationVerdict::Refuse);
    EXPECT_EQ(judge_navigation("http://[fe80::1]/", app, hosted), NavigationVerdict::Refuse);
    EXPECT_EQ(judge_navigation("http://192.0.2.7/", app, hosted), NavigationVerdict::Allow);
}

}
}
