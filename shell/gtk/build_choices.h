// Choices made when the program is built, not at run time: the hosted application's host and
// whether the web engine's stand-in capture devices replace real cameras and microphones.
// The program as shipped takes the host from the build settings and never uses stand-in
// devices; a test program may link definitions of its own in place of these.
#pragma once

#include <string_view>

namespace orbelwick {

// The hosted application's host, with ":port" when it has one ("attendance.orbelwick.com").
std::string_view build_hosted_host();

// Whether web views use WebKit's stand-in (mock) capture devices instead of real ones.
bool build_uses_mock_capture_devices();

}
