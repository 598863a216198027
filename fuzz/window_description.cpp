#include "settings/window_description.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"

namespace orbelwick::fuzz {

int window_description(std::uint8_t const* data, std::size_t size)
{
    std::string_view const text = text_of(data, size);
    auto const record = read_window_description_text(text);
    if (!record) {
        fuzz_check(!record.error().message.empty(), "a rejected description without a message");
        return 0;
    }

    // A description the text reader takes is an object without repeated keys, so the
    // parsed-value reader takes it too, as the same record.
    auto const parsed = nlohmann::json::parse(text, nullptr, false);
    fuzz_check(!parsed.is_discarded(), "the text reader took text that is no JSON");
    auto const from_value = read_window_description(parsed);
    fuzz_check(from_value.has_value(), "the value reader rejects what the text reader took");
    fuzz_check(*from_value == *record, "the two readers give different records");

    // The writer's promise: what it writes reads back as the same record.
    nlohmann::json const written = write_window_description(*record);
    auto const again = read_window_description(written);
    fuzz_check(again.has_value(), "a written description does not read back");
    fuzz_check(*again == *record, "a written description reads back as another record");
    return 0;
}

}
