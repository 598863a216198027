// Which WebView2 runtime the program enters, from a table of machines: registrations in
// the machine-wide and per-user registry, channels, versions, and the overrides a machine's
// owner may set. Runs under Wine with injected registry and environment readers.
#include "shell/win32/webview2_runtime.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

namespace orbelwick::win32 {
namespace {

// These strings are the last part of the registry key that holds a channel's registration. There
// is none for the dev channel, so a case that allows only dev expects nothing to be found.
constexpr wchar_t const* stable = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t const* beta = L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
constexpr wchar_t const* canary = L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
constexpr auto machine = RegistryRoot::LocalMachine;
constexpr auto user = RegistryRoot::CurrentUser;

// One string value in the fake registry. Tables of these are searched from the front, so if two
// entries share root, key and name, the earlier one is returned.
struct Value {
    RegistryRoot root;
    std::wstring key;
    std::wstring name;
    std::wstring data;
};

// An installer's registration: "pv" under Clients and "EBWebView" under ClientState, whose
// version folder is `version` inside `application`.
std::vector<Value> installed(
    RegistryRoot root, wchar_t const* channel, std::wstring version, std::wstring application)
{
    // The same version goes into both values, so "pv" and the folder name agree here. Cases where
    // they differ, or where one is absent, build their entries by hand.
    return {
        { root, std::wstring(L"Software\\Microsoft\\EdgeUpdate\\Clients\\") + channel, L"pv", version },
        { root, std::wstring(L"Software\\Microsoft\\EdgeUpdate\\ClientState\\") + channel, L"EBWebView",
            application + L"\\" + version },
    };
}

// The setting is the last part of the key, and the program it applies to is the value's name,
// either an executable name or "*". So policy(machine, L"ReleaseChannels", L"*", L"2") puts a
// value named "*" with data "2" under the key ending in ReleaseChannels.
Value policy(RegistryRoot root, std::wstring name, std::wstring app, std::wstring data)
{
    return { root, L"Software\\Policies\\Microsoft\\Edge\\WebView2\\" + name, app, data };
}

// The left side is taken by value, so a shared fixture such as stable_machine stays unchanged when
// a case builds on it. Entries keep their order, left before right.
std::vector<Value> operator+(std::vector<Value> a, std::vector<Value> const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lets a case append single policies to a list of registrations. The leftmost operand has to be a
// vector, as two bare Value objects have no operator; cases made only of policies use a braced
// list instead.
std::vector<Value> operator+(std::vector<Value> a, Value const& b)
{
    a.push_back(b);
    return a;
}

// Every client library is on disk but those named in `missing_files`.
RuntimeLookupSources sources_of(std::vector<Value> const& registry,
    std::map<std::wstring, std::wstring> const& environment, std::vector<std::wstring> missing_files = {})
{
    RuntimeLookupSources sources;
    // The table is captured by copy, because the returned sources outlive this function's
    // reference parameters. The same holds for the two lambdas below.
    sources.registry_string = [registry](RegistryRoot root, std::wstring_view key,
                                  std::wstring_view name) -> std::optional<std::wstring> {
        for (Value const& value : registry) {
            // Registry key and value names are case-insensitive.
            if (value.root == root && _wcsicmp(value.key.c_str(), std::wstring(key).c_str()) == 0
                && _wcsicmp(value.name.c_str(), std::wstring(name).c_str()) == 0)
                return value.data;
        }
        // An absent value is nullopt, which is distinct from a value that is present but empty.
        return std::nullopt;
    };
    sources.environment_variable = [environment](std::wstring_view name) -> std::optional<std::wstring> {
        // Unlike the registry reader, this match is case-sensitive, so a case must spell a
        // variable exactly as the lookup asks for it. A variable set to an empty string is
        // returned as empty and not as absent, which leaves the decision about empty values to the
        // code under test.
        auto const found = environment.find(std::wstring(name));
        if (found == environment.end())
            return std::nullopt;
        return found->second;
    };
    // Two expectations hang on this path: its file name, Orbelwick.exe, is the value name that
    // program-specific policies use, and its folder is the base for relative folders, so "runtime"
    // becomes C:\Apps\Orbelwick\runtime.
    sources.executable_path = L"C:\\Apps\\Orbelwick\\Orbelwick.exe";
    // The whole path is compared, so a missing entry must be the full library path, as library()
    // builds it, and not just the version folder. Files exist by default, which lets fixed-version
    // folders work without being listed.
    sources.file_exists = [missing_files](std::wstring const& path) {
        for (std::wstring const& missing : missing_files) {
            if (_wcsicmp(missing.c_str(), path.c_str()) == 0)
                return false;
        }
        return true;
    };
    return sources;
}

// The architecture folder is written out as x64, so the expectations match only a lookup that
// yields the x64 library.
std::wstring library(std::wstring const& folder)
{
    return folder + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

// Where each channel's installer puts its version folders.
std::wstring const machine_application = L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application";
std::wstring const user_application = L"C:\\Users\\ana\\AppData\\Local\\Microsoft\\EdgeWebView\\Application";
std::wstring const beta_application = L"C:\\Program Files (x86)\\Microsoft\\Edge Beta\\Application";
std::wstring const canary_application = L"C:\\Users\\ana\\AppData\\Local\\Microsoft\\Edge SxS\\Application";

// The version folders are built from the strings above during start-up. That works because objects
// in one source file are initialized in order of definition, so keep these below the application
// folders. Each last part must equal the version passed to installed() for that channel.
std::wstring const machine_folder = machine_application + L"\\120.0.2210.91";
std::wstring const user_folder = user_application + L"\\121.0.2277.83";
std::wstring const beta_folder = beta_application + L"\\122.0.2365.8";
std::wstring const canary_folder = canary_application + L"\\124.0.2438.0";

std::wstring const client_state = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";

// Runs the lookup once per row and compares the outcome. The fixture versions rise from stable
// machine-wide (120) through stable per-user (121) and beta (122) to canary (124), so a row
// expecting 120 while newer ones are present shows that channel and scope decide, and not the
// highest version.
TEST(WebView2RuntimeLookup, MachinesAndWhatTheProgramEnters)
{
    // Takes the version folder and adds the library path itself. Fixed-version rows pass an empty
    // version, even where the folder's name contains a number, as in "Fixed 120".
    auto const found = [](std::wstring folder, RuntimeKind kind, std::wstring version) -> RuntimeLookup {
        return RuntimeLocation { library(folder), kind, std::move(version) };
    };
    RuntimeLookup const missing = RuntimeMissing {};
    using Env = std::map<std::wstring, std::wstring>;
    // The default initializer on the last member lets most rows leave it out, which means that
    // every library is on disk.
    struct Case {
        char const* name;
        std::vector<Value> registry;
        Env environment;
        RuntimeLookup expected;
        // Client libraries that are not on disk.
        std::vector<std::wstring> missing_files {};
    };
    auto const stable_machine = installed(machine, stable, L"120.0.2210.91", machine_application);
    auto const stable_user = installed(user, stable, L"121.0.2277.83", user_application);
    auto const beta_machine = installed(machine, beta, L"122.0.2365.8", beta_application);
    auto const canary_user = installed(user, canary, L"124.0.2438.0", canary_application);
    // Holds stable and beta machine-wide and canary per user, with no dev registration. The order
    // of the list does not express preference, as each entry has its own key.
    auto const all_channels = stable_machine + beta_machine + canary_user;
    Case const cases[] = {
        { "nothing installed", {}, {}, missing },
        { "machine-wide only", stable_machine, {},
            found(machine_folder, RuntimeKind::Installed, L"120.0.2210.91") },
        { "per user only", stable_user, {}, found(user_folder, RuntimeKind::Installed, L"121.0.2277.83") },
        { "both: the machine-wide one", stable_user + stable_machine, {},
            found(machine_folder, RuntimeKind::Installed, L"120.0.2210.91") },
        { "beta only", beta_machine, {}, found(beta_folder, RuntimeKind::Installed, L"122.0.2365.8") },
        { "stable before beta, whatever the scope", beta_machine + stable_user, {},
            found(user_folder, RuntimeKind::Installed, L"121.0.2277.83") },
        { "below the minimum version", installed(machine, stable, L"85.0.564.44", machine_application), {},
            missing },
        { "just the minimum version", installed(machine, stable, L"86.0.616.0", machine_application), {},
            found(machine_application + L"\\86.0.616.0", RuntimeKind::Installed, L"86.0.616.0") },
        { "an old machine-wide one and a good per-user one",
            installed(machine, stable, L"85.0.564.44", machine_application) + stable_user, {},
            found(user_folder, RuntimeKind::Installed, L"121.0.2277.83") },
        { "a folder whose name is no version",
            { Value { machine, client_state + stable, L"EBWebView", machine_application + L"\\current" },
                Value { user, client_state + stable, L"EBWebView", user_application + L"\\120.0.x.91" } },
            {}, missing },
        { "a version but no folder",
            { Value { machine, std::wstring(L"Software\\Microsoft\\EdgeUpdate\\Clients\\") + stable, L"pv",
                L"120.0.2210.91" } },
            {}, missing },
        // The version comes from the folder: EdgeUpdate's "pv" may be missing or lag behind.
        { "a ClientState entry without pv",
            { Value { machine, client_state + stable, L"EBWebView", machine_folder } }, {},
            found(machine_folder, RuntimeKind::Installed, L"120.0.2210.91") },
        { "the folder's name wins over pv, a trailing backslash too",
            { Value { machine, std::wstring(L"Software\\Microsoft\\EdgeUpdate\\Clients\\") + stable, L"pv",
                  L"119.0.2151.97" },
                Value { machine, client_state + stable, L"EBWebView", machine_folder + L"\\" } },
            {}, found(machine_folder, RuntimeKind::Installed, L"120.0.2210.91") },
        { "a registration whose library is gone: the next scope", stable_machine + stable_user, {},
            found(user_folder, RuntimeKind::Installed, L"121.0.2277.83"), { library(machine_folder) } },
        { "a missing library with a later channel present", all_channels, {},
            found(beta_folder, RuntimeKind::Installed, L"122.0.2365.8"), { library(machine_folder) } },
        { "every library gone", stable_machine, {}, missing, { library(machine_folder) } },
        { "channel preference reversed by the environment", all_channels,
            Env { { L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1" } },
            found(canary_folder, RuntimeKind::Installed, L"124.0.2438.0") },
        { "channel preference reversed by policy",
            stable_machine + beta_machine + policy(machine, L"ReleaseChannelPreference", L"*", L"1"), {},
            found(beta_folder, RuntimeKind::Installed, L"122.0.2365.8") },
        { "channel preference 0 keeps the order", stable_machine + beta_machine,
            Env { { L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"0" } },
            found(machine_folder, RuntimeKind::Installed, L"120.0.2210.91") },
        { "search kind reversed by the environment's newer name", all_channels,
            Env { { L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"1" } },
            found(canary_folder, RuntimeKind::Installed, L"124.0.2438.0") },
        { "search kind reversed by the newer policy",
            stable_machine + beta_machine + policy(user, L"ChannelSearchKind", L"Orbelwick.exe", L"1"), {},
            found(beta_folder, RuntimeKind::Installed, L"122.0.2365.8") },
        { "the newer name before the older one", all_channels,
            Env {
                { L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"0" }, { L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1" } },
            found(machine_folder, RuntimeKind::Installed, L"120.0.2210.91") },
        { "release channels from the environment: beta and canary only", all_channels,
            Env { { L"WEBVIEW2_RELEASE_CHANNELS", L"3,1" } },
            found(beta_folder, RuntimeKind::Installed, L"122.0.2365.8") },
        { "release channels reversed by the search kind", all_channels,
            Env { { L"WEBVIEW2_RELEASE_CHANNELS", L"0, 1" }, { L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"1" } },
            found(beta_folder, RuntimeKind::Installed, L"122.0.2365.8") },
        { "release channels by policy: dev only, none installed",
            all_channels + policy(machine, L"ReleaseChannels", L"*", L"2"), {}, missing },
        { "release channels that name no channel mean all", all_channels,
            Env { { L"WEBVIEW2_RELEASE_CHANNELS", L"stable,7" } },
            found(machine_folder, RuntimeKind::Installed, L"120.0.2210.91") },
        { "the environment's fixed-version folder", stable_machine,
            Env { { L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"D:\\WebView2\\Fixed 120" } },
            found(L"D:\\WebView2\\Fixed 120", RuntimeKind::FixedVersion, L"") },
        { "a relative fixed-version folder hangs off the program's folder", {},
            Env { { L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"runtime" } },
            found(L"C:\\Apps\\Orbelwick\\runtime", RuntimeKind::FixedVersion, L"") },
        { "the policy's folder for this program",
            stable_machine + policy(user, L"BrowserExecutableFolder", L"Orbelwick.exe", L"E:\\Fixed"), {},
            found(L"E:\\Fixed", RuntimeKind::FixedVersion, L"") },
        { "the machine's policy before the user's, the program's name before *",
            stable_machine + policy(user, L"BrowserExecutableFolder", L"Orbelwick.exe", L"E:\\User")
                + policy(machine, L"BrowserExecutableFolder", L"*", L"E:\\Everyone")
                + policy(machine, L"BrowserExecutableFolder", L"Orbelwick.exe", L"E:\\Machine"),
            {}, found(L"E:\\Machine", RuntimeKind::FixedVersion, L"") },
        { "a policy for another program does not count",
            stable_machine + policy(machine, L"BrowserExecutableFolder", L"Other.exe", L"E:\\Other"), {},
            found(machine_folder, RuntimeKind::Installed, L"120.0.2210.91") },
        { "the environment before the policy",
            { policy(machine, L"BrowserExecutableFolder", L"*", L"E:\\Policy") },
            Env { { L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"D:\\Environment" } },
            found(L"D:\\Environment", RuntimeKind::FixedVersion, L"") },
    };
    for (Case const& c : cases) {
        // Adds the row's name to any failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        RuntimeLookup const got
            = find_webview2_runtime(sources_of(c.registry, c.environment, c.missing_files));
        // Must be an ASSERT: the std::get below would throw if the expected outcome were of
        // another kind. A mismatch ends the whole test, so later rows do not run.
        ASSERT_EQ(got.index(), c.expected.index());
        if (auto const* location = std::get_if<RuntimeLocation>(&got)) {
            auto const& expected = std::get<RuntimeLocation>(c.expected);
            // An exact comparison, so separators count: the row whose registered folder ends in a
            // backslash must still give a path with a single one before EBWebView.
            EXPECT_EQ(location->client_library, expected.client_library);
            EXPECT_EQ(location->kind, expected.kind);
            EXPECT_EQ(location->version, expected.version);
        }
    }
}

// The fake disk reports every file as present, so the refusal must come from the folder's path and
// not from a missing library. The result is an Error, distinct from RuntimeMissing.
TEST(WebView2RuntimeLookup, ABrowserFolderIsRefusedWithAReason)
{
    auto const got = find_webview2_runtime(sources_of({},
        { { L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
            L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\120.0" } }));
    // Stops here on any other outcome, as std::get<Error> would throw.
    ASSERT_TRUE(std::holds_alternative<Error>(got));
    EXPECT_NE(std::get<Error>(got).message.find("Microsoft Edge browser folder"), std::string::npos);
}

TEST(WebView2RuntimeLookup, VersionsAreFourNumbers)
{
    // The extra parentheses keep the macro from splitting the array's braces at their commas.
    EXPECT_EQ(parse_runtime_version(L"86.0.616.0"), (std::array<unsigned, 4> { 86, 0, 616, 0 }));
    for (wchar_t const* bad : { L"", L"86", L"86.0.616", L"86.0.616.0.1", L"86..616.0", L"86.0.616.x",
             L" 86.0.616.0", L"-1.0.0.0", L"9999999999.0.0.0" })
        EXPECT_FALSE(parse_runtime_version(bad)) << std::wstring(bad).size();
}

}
}

namespace orbelwick::win32 {
namespace {

// The minimum is kept both as text and as numbers, and the two must be changed together. Text that
// does not parse fails here too, as an empty result never equals the numbers.
TEST(WebView2RuntimeLookup, OneMinimumVersionForTheLookupAndTheEnvironmentOptions)
{
    EXPECT_EQ(parse_runtime_version(webview2_minimum_runtime_version_text), webview2_minimum_runtime_version);
}

TEST(WebView2RuntimeLookup, TheDataFolderTheMachinesOwnerChose)
{
    // Here nullopt in the last member means that no override applies.
    struct Case {
        char const* name;
        std::vector<Value> registry;
        std::map<std::wstring, std::wstring> environment;
        std::optional<std::wstring> folder;
    };
    // The registry root outranks how specific the name is: the machine's "*" value beats the
    // user's value for Orbelwick.exe. Only within one root does the executable's name come before
    // "*". The spelling orbelwick.EXE still matches, because the fake registry ignores case.
    Case const cases[] = {
        { "neither is set", {}, {}, std::nullopt },
        { "the variable wins over every policy", { policy(machine, L"UserDataFolder", L"*", L"D:\\machine") },
            { { L"WEBVIEW2_USER_DATA_FOLDER", L"E:\\roaming\\pupil" } }, L"E:\\roaming\\pupil" },
        { "an empty variable is not set", { policy(user, L"UserDataFolder", L"*", L"D:\\user") },
            { { L"WEBVIEW2_USER_DATA_FOLDER", L"" } }, L"D:\\user" },
        { "the machine's policy before the user's",
            { policy(user, L"UserDataFolder", L"Orbelwick.exe", L"D:\\user"),
                policy(machine, L"UserDataFolder", L"*", L"D:\\machine") },
            {}, L"D:\\machine" },
        { "the value named after the executable before \"*\"",
            { policy(machine, L"UserDataFolder", L"*", L"D:\\every"),
                policy(machine, L"UserDataFolder", L"orbelwick.EXE", L"D:\\ours") },
            {}, L"D:\\ours" },
        { "another program's value is not ours",
            { policy(machine, L"UserDataFolder", L"Other.exe", L"D:\\other") }, {}, std::nullopt },
        { "a relative folder is the executable's", { policy(user, L"UserDataFolder", L"*", L"data") }, {},
            L"C:\\Apps\\Orbelwick\\data" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares optionals, so an empty folder would not pass for nullopt. As an EXPECT, it lets
        // the remaining rows run after a failure.
        EXPECT_EQ(webview2_data_folder_override(sources_of(c.registry, c.environment)), c.folder);
    }
}

}
}
