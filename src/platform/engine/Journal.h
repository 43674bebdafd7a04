#pragma once

#include "platform/engine/JsonText.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <concepts>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class Clock;

/// The partner journal: every call the system makes into a partner SDK, and every callback
/// a sandbox SDK delivers, as one JSON object per line:
/// {"frame":N,"time":T,"realtime":R,"sdk":"...","call":"...","args":{...}}, keys in that
/// order and `args` in the order the caller gave. Each line is written whole and flushed,
/// so a journal read after a crash ends with the last complete call. The most recent lines
/// are also kept in memory, as text, for tests and the debug overlay: up to kKeptEntries by
/// default, fewer after KeepEntries (a long run keeps only what its readers show). Any thread.
class Journal
{
public:
    static constexpr std::size_t kKeptEntries = 20000;

    explicit Journal(const Clock& clock);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    /// Starts writing to `file` (replacing it). False, with the reason in `error`, when it cannot be opened.
    bool Open(const std::filesystem::path& file, std::string& error);
    /// Stops writing. False when a line since Open could not be written (disk full, ...).
    bool Close();
    bool IsWriting() const;

    void Record(std::string_view sdk, std::string_view call,
                nlohmann::ordered_json args = nlohmann::ordered_json::object());
    /// The same line, with `argsJson` (one JSON object, as the dump of an ordered_json would
    /// write it) as its args: for callers on a per-frame path, which need build no object.
    void RecordText(std::string_view sdk, std::string_view call, std::string_view argsJson);
    /// The same line with string-valued args, in the order given, escaped as a dump would:
    /// for frequent callers (log lines), which then build no object.
    void RecordStrings(std::string_view sdk, std::string_view call,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> args);

    /// One arg of RecordFields: a key and a value that is only referred to, so it must
    /// outlive the call. Written as the same value in an ordered_json would dump.
    class Field
    {
    public:
        Field(std::string_view key, std::string_view text) : key_(key), kind_(Kind::Text), text_(text) {}
        Field(std::string_view key, const std::string& text) : Field(key, std::string_view(text)) {}
        Field(std::string_view key, const char* text) : Field(key, std::string_view(text)) {}
        /// null when absent.
        Field(std::string_view key, const std::optional<std::string>& text)
            : key_(key), kind_(text ? Kind::Text : Kind::Null), text_(text ? std::string_view(*text) : std::string_view())
        {}
        Field(std::string_view key, std::nullptr_t) : key_(key), kind_(Kind::Null) {}
        Field(std::string_view key, bool value) : key_(key), kind_(Kind::Boolean), boolean_(value) {}
        Field(std::string_view key, double value) : key_(key), kind_(Kind::Real), real_(value) {}
        template <std::integral T>
            requires(!std::same_as<T, bool>)
        Field(std::string_view key, T value) : key_(key)
        {
            if constexpr (std::is_signed_v<T>) {
                kind_ = Kind::Integer;
                integer_ = value;
            } else {
                kind_ = Kind::Unsigned;
                unsigned_ = value;
            }
        }
        /// An object of the map's texts, in its order.
        Field(std::string_view key, const std::map<std::string, std::string>& texts)
            : key_(key), kind_(Kind::Texts), texts_(&texts)
        {}
        Field(std::string_view key, const nlohmann::ordered_json& value) : key_(key), kind_(Kind::Json), json_(&value) {}

    private:
        friend class Journal;
        enum class Kind : std::uint8_t { Text, Null, Boolean, Real, Integer, Unsigned, Texts, Json };
        std::string_view key_;
        Kind kind_;
        std::string_view text_;
        union {
            bool boolean_;
            double real_;
            std::int64_t integer_;
            std::uint64_t unsigned_;
            const std::map<std::string, std::string>* texts_;
            const nlohmann::ordered_json* json_ = nullptr;
        };
    };
    /// The same line with `args` as an object of these keys, in this order: for callers on
    /// a frequent path (partner callbacks), which then build no object.
    void RecordFields(std::string_view sdk, std::string_view call, std::span<const Field> args);
    void RecordFields(std::string_view sdk, std::string_view call, std::initializer_list<Field> args)
    {
        RecordFields(sdk, call, std::span<const Field>(args.begin(), args.size()));
    }

    /// One kept line, split for display without parsing it again.
    struct Call
    {
        std::string sdk;
        std::string call;
        std::string args; // as written in the line
    };

    /// How many of the latest lines to keep in memory (0: none); drops the oldest beyond it.
    void KeepEntries(std::size_t count);
    /// Kept entries, oldest first; optionally only those of one SDK.
    std::vector<nlohmann::json> Entries(std::string_view sdk = {}) const;
    std::vector<nlohmann::json> Recent(std::size_t count) const;
    /// The last `count` kept lines, oldest first, for display.
    std::vector<Call> RecentCalls(std::size_t count) const;
    /// Kept entries of one SDK and call.
    std::vector<nlohmann::json> Calls(std::string_view sdk, std::string_view call) const;
    std::uint64_t TotalRecorded() const;
    void ClearKept();

private:
    struct Kept
    {
        std::string sdk;
        std::string call;
        std::string line; // the journal line without its newline
        std::size_t argsAt = 0;
    };
    /// Starts the line in line_ up to its args; where they begin.
    std::size_t BeginLine(std::string_view sdk, std::string_view call);
    void AppendString(std::string_view text);
    /// An object of string keys and string values, in the order given.
    template <class Pairs>
    void AppendTexts(const Pairs& pairs);
    void AppendField(const Field& field);
    void EndLine(std::string_view sdk, std::string_view call, std::size_t argsAt);
    const Kept& KeptAt(std::size_t i) const { return kept_[(head_ + i) % kept_.size()]; }

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::ofstream file_;
    bool writeFailed_ = false;
    // The line being written and the serializer that writes values into it, both reused, so
    // that a line costs no allocation once the kept lines have all been filled.
    std::string line_;
    std::unique_ptr<JsonSerializer> serializer_;
    // The start of the last line, up to its realtime, and the clock's values it shows.
    std::string stamp_;
    std::int64_t stampFrame_ = 0;
    double stampTime_ = 0, stampRealtime_ = 0;
    bool stampKnown_ = false;
    // A ring of the latest lines: oldest at head_; it grows to keep_ and then its strings are reused.
    std::vector<Kept> kept_;
    std::size_t head_ = 0;
    std::size_t keep_ = kKeptEntries;
    std::uint64_t total_ = 0;
};

} // namespace Engine
