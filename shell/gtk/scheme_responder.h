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
struct ServingPolicy;

// Answers each request with serve_app_origin_request() over `assets` (which must outlive
// the server); safe to call from any number of threads at once.
SchemeServer make_scheme_server(Assets const& assets, ServingPolicy policy);

}
