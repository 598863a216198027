// The file that keeps the user's answers to pages' permission questions across starts, in
// the program's data folder beside the window state. One answer a line:
//     https://attendance.orbelwick.com notifications allow
//     https://attendance.orbelwick.com camera block
// Lines starting with "#" are comments. A line that does not read exactly so (a file cut
// short by a crash, an unknown device, an origin that is not one) is left out, never an
// error: its question is simply asked again.
#pragma once

#include "shell/desktop/device_permissions_policy.h"

#include <string>
#include <string_view>
#include <vector>

namespace orbelwick {

// The file's name in the data folder.
inline constexpr char const* permission_record_file_name = "permissions";

std::vector<KeptDeviceAnswer> parse_permission_record(std::string_view text);
std::string serialize_permission_record(std::vector<KeptDeviceAnswer> const& answers);

}
