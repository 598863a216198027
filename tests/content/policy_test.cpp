#include "content/policy.h"
#include "content/serving_policy.h"
#include "settings/app_config.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace orbelwick {
namespace {

TEST(Policy, DirectiveMapOfText)
{
    CspDirectiveMap const map
        = directive_map_of(std::string(" default-src 'self' ;img-src *  data:;script-src 'none'; ; "
                                       "upgrade-insecure-requests;script-src 'self' x"));
    CspDirectiveMap const expected {
        { "default-src", { "'self'" } },
        { "img-src", { "*", "data:" } },
        { "script-src", { "'self'", "x" } }, // the later one replaces the earlier, in its place
        { "upgrade-insecure-requests", {} },
    };
    EXPECT_EQ(map, expected);
    EXPECT_EQ(write_policy(map),
        "default-src 'self'; img-src * data:; script-src 'self' x; upgrade-insecure-requests");
}

TEST(Policy, DirectiveMapIsTakenUnchanged)
{
    CspDirectiveMap const map { { "style-src", { "a" } }, { "default-src", { "'none'" } } };
    EXPECT_EQ(directive_map_of(map), map);
    EXPECT_EQ(write_policy(map), "style-src a; default-src 'none'");
}

TEST(Policy, NoncesReplacePlaceholdersInOrderAndJoinTheirDirectives)
{
    std::string page = "<script nonce=\"__ORBELWICK_SCRIPT_NONCE__\"></script>"
                       "<style nonce=\"__ORBELWICK_STYLE_NONCE__\"></style>"
                       "<script nonce=\"__ORBELWICK_SCRIPT_NONCE__\"></script>";
    PolicyHash const hashes[] = {
        { PolicyHashKind::Style, "'sha256-style'" },
        { PolicyHashKind::Script, "'sha256-script1'" },
        { PolicyHashKind::Script, "'sha256-script2'" },
    };
    std::string const header = apply_policy_steps(
        page, std::string("default-src 'none'; script-src 'self' https:"), AssetPolicyFlag::No, hashes);

    std::regex const nonce_attribute("nonce=\"([0-9]+)\"");
    std::vector<std::string> nonces;
    for (std::sregex_iterator it(page.begin(), page.end(), nonce_attribute), end; it != end; ++it)
        nonces.push_back((*it)[1]);
    ASSERT_EQ(nonces.size(), 3u);
    EXPECT_EQ(page.find("__ORBELWICK_"), std::string::npos);
    EXPECT_EQ(std::set<std::string>(nonces.begin(), nonces.end()).size(), 3u) << "nonces are fresh";
    for (auto const& nonce : nonces)
        EXPECT_LE(nonce.size(), 20u);

    // The two script nonces are the first and third in the page; the style nonce the second.
    EXPECT_EQ(header,
        "default-src 'none'; script-src 'self' https: 'nonce-" + nonces[0] + "' 'nonce-" + nonces[2]
            + "' 'sha256-script1' 'sha256-script2'; style-src 'self' 'nonce-" + nonces[1]
            + "' 'sha256-style'");
}

TEST(Policy, NothingToAddLeavesThePolicyAsWritten)
{
    std::string page = "<p>no placeholders</p>";
    EXPECT_EQ(apply_policy_steps(page, std::string("default-src 'self'"), AssetPolicyFlag::No, {}),
        "default-src 'self'");
    EXPECT_EQ(page, "<p>no placeholders</p>");
}

TEST(Policy, HashesAloneAddSelfOnce)
{
    std::string page;
    PolicyHash const hashes[] = { { PolicyHashKind::Script, "'sha256-x'" } };
    EXPECT_EQ(apply_policy_steps(page, CspDirectiveMap {}, AssetPolicyFlag::No, hashes),
        "script-src 'self' 'sha256-x'");
    EXPECT_EQ(apply_policy_steps(page, std::string("script-src 'none' 'self'"), AssetPolicyFlag::No, hashes),
        "script-src 'none' 'self' 'sha256-x'");
}

TEST(Policy, TheSwitchLeavesDirectivesAlone)
{
    PolicyHash const hashes[]
        = { { PolicyHashKind::Script, "'sha256-x'" }, { PolicyHashKind::Style, "'sha256-y'" } };
    std::string const original = "<script nonce=\"__ORBELWICK_SCRIPT_NONCE__\"></script>"
                                 "<style nonce=\"__ORBELWICK_STYLE_NONCE__\"></style>";

    std::string page = original;
    EXPECT_EQ(apply_policy_steps(page, std::string("default-src 'self'"), AssetPolicyFlag::Yes, hashes),
        "default-src 'self'");
    EXPECT_EQ(page, original) << "placeholders stay when the switch is on";

    page = original;
    std::string const header = apply_policy_steps(
        page, std::string("default-src 'self'"), std::vector<std::string> { "script-src" }, hashes);
    EXPECT_NE(page.find("__ORBELWICK_SCRIPT_NONCE__"), std::string::npos);
    EXPECT_EQ(page.find("__ORBELWICK_STYLE_NONCE__"), std::string::npos);
    EXPECT_TRUE(std::regex_match(
        header, std::regex("default-src 'self'; style-src 'self' 'nonce-[0-9]+' 'sha256-y'")))
        << header;
}

TEST(Policy, NoncesAreDecimalSixtyFourBitNumbers)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        auto const nonce = make_nonce();
        ASSERT_TRUE(nonce);
        ASSERT_TRUE(std::regex_match(*nonce, std::regex("0|[1-9][0-9]{0,19}"))) << *nonce;
        seen.insert(*nonce);
    }
    EXPECT_EQ(seen.size(), 100u);
}

}
}

namespace orbelwick {

TEST(ServingPolicy, FollowsTheConfiguredSecuritySettings)
{
    // The shipped configuration sets nothing: pages go out untouched.
    auto shipped = build_app_config();
    ASSERT_TRUE(shipped);
    ServingPolicy const none = serving_policy_of(shipped->app.security);
    EXPECT_FALSE(none.content_security_policy);
    EXPECT_FALSE(none.extra_response_headers);
    EXPECT_EQ(none.asset_policy_switch, AssetPolicySwitch { AssetPolicyFlag::No });

    SecurityConfig security;
    security.csp = std::map<std::string, std::vector<std::string>> { { "default-src", { "'self'" } },
        { "script-src", { "'self'", "https:" } } };
    security.dangerous_disable_asset_csp_modification = std::vector<std::string> { "style-src" };
    security.headers = std::map<std::string, std::string> { { "X-Frame-Options", "DENY" } };
    ServingPolicy const set = serving_policy_of(security);
    ASSERT_TRUE(set.content_security_policy);
    EXPECT_EQ(std::get<CspDirectiveMap>(*set.content_security_policy),
        (CspDirectiveMap { { "default-src", { "'self'" } }, { "script-src", { "'self'", "https:" } } }));
    EXPECT_EQ(set.asset_policy_switch, AssetPolicySwitch { std::vector<std::string> { "style-src" } });
    ASSERT_TRUE(set.extra_response_headers);
    ASSERT_EQ(set.extra_response_headers->size(), 1u);
    EXPECT_EQ((*set.extra_response_headers)[0].name, "X-Frame-Options");

    security.csp = std::string("default-src 'self'");
    security.dangerous_disable_asset_csp_modification = true;
    ServingPolicy const text = serving_policy_of(security);
    EXPECT_EQ(std::get<std::string>(*text.content_security_policy), "default-src 'self'");
    EXPECT_EQ(text.asset_policy_switch, AssetPolicySwitch { AssetPolicyFlag::Yes });
}

}
