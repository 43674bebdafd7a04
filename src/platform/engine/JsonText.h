#pragma once

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Engine {

/// Writes JSON values as text into a string of the caller's, as a dump would write them,
/// with bad UTF-8 replaced: for lines built piece by piece without a JSON object.
using JsonSerializer = nlohmann::detail::serializer<nlohmann::ordered_json>;

/// A serializer that appends to `out`, which must outlive it.
inline std::unique_ptr<JsonSerializer> MakeJsonSerializer(std::string& out)
{
    return std::make_unique<JsonSerializer>(std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(out),
                                            ' ', nlohmann::ordered_json::error_handler_t::replace);
}

/// Appends `text` as a JSON string to `out`, the string `serializer` writes into.
inline void AppendJsonString(std::string& out, JsonSerializer& serializer, std::string_view text)
{
    // Plain printable ASCII is written as it stands by the serializer too; anything else
    // goes through it for its escapes.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
    });
    if (plain) {
        out += '"';
        out += text;
        out += '"';
    } else {
        serializer.dump(nlohmann::ordered_json(std::string(text)), false, false, 0);
    }
}

} // namespace Engine
