// The wait that a server asks for in its Retry-After header (RFC 9110, section 10.2.3), for
// an answer that says the service is down for now.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace orbelwick {

// The wait that `header_value` asks for, counted from `now`: a number of seconds, or an
// HTTP-date (RFC 9110, section 5.6.7: the preferred IMF-fixdate and, as recipients must
// accept, the obsolete RFC 850 and asctime forms). A date in the past asks for no wait.
// Nothing for a value of any other form.
std::optional<std::chrono::seconds> retry_after_wait(
    std::string_view header_value, std::chrono::system_clock::time_point now);

}
