// The address a web view starts at, for both backends.
#pragma once

#include "settings/window_record.h"

#include <string>
#include <string_view>

namespace orbelwick {

// An app path under `app_origin` (the backend's own, without a trailing "/"), with every byte
// that may not stand in a URL path percent-encoded (RFC 3986: all but the unreserved
// characters, the sub-delimiters, ":", "@" and "/"); any other URL as it is written.
std::string start_url_of(WebviewUrl const& url, std::string_view app_origin);

}
