#include "settings/json_text.h"

namespace orbelwick {

nlohmann::json parse_json_text(
    std::string_view text, nlohmann::json::parser_callback_t const& callback, bool allow_exceptions)
{
    return nlohmann::json::parse(text, callback, allow_exceptions);
}

}
