// The window-description format: a window record written as a JSON object whose keys are
// the 61 setting keys or their aliases (settings/window_keys.h).
#pragma once

#include "base/result.h"
#include "settings/window_record.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace orbelwick {

// The one fixed-text error of the colour reader.
inline constexpr std::string_view hex_color_length_message
    = "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or #ffffffff";

// Reads a description; every setting it leaves out takes its default. Rejects the whole
// object, with one of these messages, when:
// - it is not an object: "a window description must be a JSON object, found <type>";
// - a key is not one of the 97 key texts: "unknown field `<key>`, expected one of `label`,
//   `create`, `url`, `userAgent`, `user-agent`, ..." (every key text, in table order);
// - a setting is given twice, by its key and an alias or by two aliases:
//   "duplicate field `<setting's key>`";
// - a value has the wrong type or form: "invalid value for `<key as written>`: <what was
//   expected>, found <JSON type or value>" (nested values name their path, e.g.
//   `windowEffects.state`);
// - a hex colour has neither 3, 6 nor 8 digits: exactly hex_color_length_message.
// The object's keys are checked first, then the values, each in the object's key order.
// Values:
// - null stands for "absent" wherever a setting is optional;
// - `url`: classified by WebviewUrl::from_text;
// - `theme`: ASCII-lower-cased; "dark" is dark and any other text light;
// - `titleBarStyle`: ASCII-lower-cased; "overlay", "transparent", any other text visible;
// - colours: "#rgb", "#rrggbb", "#rrggbbaa"; [r, g, b] or [r, g, b, a]; or
//   {"red", "green", "blue", "alpha"} (all four); components are integers 0-255;
// - `preventOverflow`: true/false or {"width", "height"} (unsigned 32-bit integers);
// - `trafficLightPosition`: {"x", "y"} (numbers);
// - `windowEffects`: {"effects": [words], "state"?, "radius"?, "color"?};
// - `dataStoreIdentifier`: a list of exactly 16 integers 0-255;
// - `proxyUrl`: an absolute URL (parse_url);
// - `backgroundThrottling`, `scrollBarStyle` and effect words: the exact words.
// Nested objects accept only their own fields.
Result<WindowRecord> read_window_description(nlohmann::json const& description);

// Parses JSON text, then reads it as above. Invalid JSON gives "invalid JSON: <parser's
// message>". A key repeated word for word in the text (which a parsed object cannot show)
// gives "duplicate field `<setting's key>`" too.
Result<WindowRecord> read_window_description_text(std::string_view text);

// Writes all 61 settings under their camelCase keys; absent optional settings are null and
// colours are "#rrggbbaa". read_window_description(write_window_description(r)) == r.
nlohmann::json write_window_description(WindowRecord const& record);

}
