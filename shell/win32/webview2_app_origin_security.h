// The security settings the app-origin server follows, read from the configuration.
//
// (The configuration's and the content's policy types share a name, so the configuration
// is read apart from the server: no content header is included here.)
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orbelwick {
struct AppConfig;
}

namespace orbelwick::win32 {

// The security settings the server follows, in plain form.
struct AppOriginSecurity {
    // The content security policy as text, when the configuration sets one.
    std::optional<std::string> content_security_policy;
    // false: nonces and hashes are added to the policy; true: it is left alone; a list:
    // the directives left alone.
    std::variant<bool, std::vector<std::string>> leave_policy_alone { false };
    // Headers put first on every successful answer.
    std::optional<std::vector<std::pair<std::string, std::string>>> extra_headers;
};

AppOriginSecurity app_origin_security_of(AppConfig const& config);

}
