#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

/// Malformed designer content. The message names the file and the field:
/// "content/Levels/Level_01.json: bases[3].name: expected a string".
class ContentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The content pack: designer-authored data as JSON files under one folder (content/).
/// Files are named by their path relative to that folder, without the ".json" suffix
/// ("Levels/Level_01"); parsed files are cached. Names may come from remote tuning, so a
/// name that would leave the folder ("../x", "/etc/x") is refused. A file nested deeper than
/// kMaxJsonDepth is refused as malformed.
class ContentPack
{
public:
    /// The environment variable that points the default pack elsewhere.
    static constexpr const char* kRootVariable = "FASHION_DUEL_CONTENT";
    /// $FASHION_DUEL_CONTENT when set, else the pack shipped with the build.
    static std::filesystem::path DefaultRoot();

    ContentPack() = default;
    explicit ContentPack(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Root() const { return root_; }
    void SetRoot(std::filesystem::path root);

    /// True for a file of the pack, and for one already parsed (like Load).
    bool Exists(std::string_view name) const;
    /// The parsed file; throws ContentError when it is missing, does not parse or nests too deep.
    const nlohmann::json& Load(std::string_view name) const;
    /// The parsed file, or nothing (with a logged error) when it is missing or malformed.
    std::optional<nlohmann::json> TryLoad(std::string_view name) const;
    /// The names of the files in a folder of the pack, sorted ("Levels" gives "Levels/Level_01",
    /// ...; "" lists the top folder).
    std::vector<std::string> List(std::string_view folder) const;

    std::filesystem::path PathOf(std::string_view name) const;
    /// A relative path of plain names: not empty, no "." or ".." parts, no NUL.
    static bool IsValidName(std::string_view name);

    /// Content that a reader gave up on (a level template, a scene): the message of each,
    /// first first. The catcher logs it as well; a headless run stops on the first one
    /// instead of playing on without the piece.
    void NoteProblem(std::string message) { problems_.push_back(std::move(message)); }
    const std::vector<std::string>& Problems() const { return problems_; }

    /// While on (the default), a pack takes a file that another pack of the process already
    /// parsed from the same path, when the file still holds the same text, instead of parsing
    /// it again: a process that launches the game many times (the lab's workers, tests)
    /// parses its content once, and a file rewritten in between is parsed anew. Off drops
    /// what is shared; any thread.
    static void ShareParsedFiles(bool on);

private:
    std::filesystem::path root_;
    mutable std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> cache_;
    std::vector<std::string> problems_;
};

/// Typed reading of designer data that names the file and the field in every error, so a
/// designer can find the typo: "content/Levels/Level_01.json: bases[3].name: expected a
/// string, found a number". A reader points into parsed JSON that it does not own (the
/// pack's cache keeps loaded files alive).
///
///     auto level = ContentReader::Of(pack, "Levels/Level_01");
///     auto title = level.Required<std::string>("title");
///     for (auto& base : level.Elements("bases")) base.Optional<float>("height", 1.0f);
///
/// Readable types: bool, integers and floating point (range-checked), std::string,
/// std::vector of those, and nlohmann::json for anything.
class ContentReader
{
public:
    ContentReader(std::string file, const nlohmann::json& node, std::string path = {})
        : origin_(std::make_shared<const Origin>(Origin{std::move(file), std::move(path), &node})), node_(&node)
    {}
    /// A reader of a whole file of the pack; throws ContentError when it does not load.
    static ContentReader Of(const ContentPack& pack, std::string_view name);

    const std::string& File() const { return origin_->file; }
    /// Where this reader is in the file ("bases[3]"); empty at the top.
    std::string Path() const;
    const nlohmann::json& Json() const { return *node_; }

    /// The field is present and not null.
    bool Has(std::string_view field) const;
    /// The field's value; a ContentError when it is missing, null or of another type.
    template <class T> T Required(std::string_view field) const { return Field(field).As<T>(); }
    /// The field's value, or the default when it is missing or null; a value of another
    /// type is still an error, so that a typo does not hide behind the default.
    template <class T> T Optional(std::string_view field, T defaultValue) const
    {
        if (!Has(field)) return defaultValue;
        return Field(field).As<T>();
    }
    /// This value itself, as T.
    template <class T> T As() const;

    /// A reader of a required field ("bases" gives a reader at "bases").
    ContentReader Field(std::string_view field) const;
    /// Readers of the elements of a required array field, at "field[0]", "field[1]", ...
    std::vector<ContentReader> Elements(std::string_view field) const;
    /// Readers of this value's elements; it must be an array.
    std::vector<ContentReader> Elements() const;

    /// Throws ContentError "FILE: PATH: problem".
    [[noreturn]] void Fail(std::string_view problem) const;

private:
    [[noreturn]] void Expected(std::string_view what) const;
    const nlohmann::json& Object() const;

    // What the readers made from one another share. A reader's path is needed only for an
    // error, so it is found then, from where the first reader was, rather than built for
    // every field and element read (scenes read hundreds each time they are built).
    struct Origin
    {
        std::string file;
        std::string path;
        const nlohmann::json* root;
    };
    ContentReader(std::shared_ptr<const Origin> origin, const nlohmann::json& node)
        : origin_(std::move(origin)), node_(&node)
    {}

    std::shared_ptr<const Origin> origin_;
    const nlohmann::json* node_;
};

namespace ContentDetail {
template <class T> struct IsVector : std::false_type
{};
template <class U, class A> struct IsVector<std::vector<U, A>> : std::true_type
{};
} // namespace ContentDetail

template <class T> T ContentReader::As() const
{
    const nlohmann::json& v = *node_;
    if constexpr (std::is_same_v<T, nlohmann::json>) {
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) Expected("true or false");
        return v.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!v.is_number_integer()) Expected("an integer");
        bool fits = v.is_number_unsigned() ? std::in_range<T>(v.get<std::uint64_t>())
                                           : std::in_range<T>(v.get<std::int64_t>());
        if (!fits) {
            Fail("expected an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                 std::to_string(std::numeric_limits<T>::max()) + ", found " + v.dump());
        }
        return v.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) Expected("a number");
        // A double beyond the type's range has no value in it (and "1e400" parses as infinity).
        const double d = v.get<double>();
        if (!(d >= -static_cast<double>(std::numeric_limits<T>::max()) &&
              d <= static_cast<double>(std::numeric_limits<T>::max()))) {
            Fail(fmt::format("expected a number from {} to {}, found {}", -std::numeric_limits<T>::max(),
                             std::numeric_limits<T>::max(),
                             std::isfinite(d) ? v.dump() : std::string("one too large to hold")));
        }
        return static_cast<T>(d);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) Expected("a string");
        return v.get<std::string>();
    } else if constexpr (ContentDetail::IsVector<T>::value) {
        T out;
        for (auto& element : Elements())
            out.push_back(element.As<typename T::value_type>());
        return out;
    } else {
        static_assert(ContentDetail::IsVector<T>::value, "ContentReader cannot read this type");
    }
}

} // namespace Engine
