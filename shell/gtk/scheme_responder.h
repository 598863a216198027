// The app-origin asset server behind the app scheme: what each request is answered with.
#pragma once

#include "shell/gtk/app_scheme.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orbelwick {

class Assets;
struct AppConfig;

// The security settings the server follows, in plain form.
struct SchemeSecurity {
    // The content security policy as text, when the configuration sets one.
    std::optional<std::string> content_security_policy;
    // false: nonces and hashes are added to the policy; true: it is left alone; a list:
    // the directives left alone.
    std::variant<bool, std::vector<std::string>> leave_policy_alone { false };
    // Headers put first on every successful answer.
    std::optional<std::vector<std::pair<std::string, std::string>>> extra_headers;
};

// The security settings of `config` (its app's security section).
SchemeSecurity scheme_security_of(AppConfig const& config);

// Answers each request with serve_app_origin_request() over `assets` (which must outlive
// the server); safe to call from any number of threads at once.
SchemeServer make_scheme_server(Assets const& assets, SchemeSecurity security);

}
