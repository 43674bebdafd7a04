#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace Sandbox {

/// A journal line's args as the text a dump of the same ordered_json writes (keys in the
/// order added), for the calls that come with every ad: no JSON object is built. Journal it
/// with Journal::RecordText.
class JournalArgs
{
public:
    JournalArgs& String(std::string_view key, std::string_view value)
    {
        Key(key);
        Quoted(value);
        return *this;
    }
    JournalArgs& StringOrNull(std::string_view key, const std::optional<std::string>& value)
    {
        if (!value) {
            Key(key);
            text_ += "null";
            return *this;
        }
        return String(key, *value);
    }
    JournalArgs& Number(std::string_view key, double value)
    {
        Key(key);
        if (!std::isfinite(value)) {
            text_ += "null";
            return *this;
        }
        // The shortest text that reads back the same, as the dump writes it ("0.0" for zero).
        std::array<char, 64> digits{};
        const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
        text_.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
        return *this;
    }
    JournalArgs& Integer(std::string_view key, std::int64_t value)
    {
        Key(key);
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        text_.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
        return *this;
    }
    /// `json` is one JSON value as a dump writes it (another JournalArgs' Text, say).
    JournalArgs& Raw(std::string_view key, std::string_view json)
    {
        Key(key);
        text_ += json;
        return *this;
    }
    JournalArgs& Bool(std::string_view key, bool value)
    {
        Key(key);
        text_ += value ? "true" : "false";
        return *this;
    }
    /// The object, closed.
    const std::string& Text()
    {
        if (!closed_) text_ += '}';
        closed_ = true;
        return text_;
    }

private:
    void Key(std::string_view key)
    {
        if (text_.size() > 1) text_ += ',';
        Quoted(key);
        text_ += ':';
    }
    void Quoted(std::string_view text)
    {
        // Printable ASCII without a quote or backslash is written as it is; anything else
        // goes through the library's own escapes (bad UTF-8 replaced, as the journal does).
        bool plain = true;
        for (char c : text) plain = plain && c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
        if (plain) {
            text_ += '"';
            text_ += text;
            text_ += '"';
            return;
        }
        text_ += nlohmann::ordered_json(std::string(text))
                     .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }

    std::string text_ = "{";
    bool closed_ = false;
};

} // namespace Sandbox
