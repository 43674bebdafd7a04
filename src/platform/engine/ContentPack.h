#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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
/// ("Levels/Level_01"); parsed files are cached.
class ContentPack
{
public:
    ContentPack() = default;
    explicit ContentPack(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Root() const { return root_; }
    void SetRoot(std::filesystem::path root);

    bool Exists(std::string_view name) const;
    /// The parsed file; throws ContentError when it is missing or does not parse.
    const nlohmann::json& Load(std::string_view name) const;
    /// The parsed file, or nothing (with a logged error) when it is missing or malformed.
    std::optional<nlohmann::json> TryLoad(std::string_view name) const;
    /// The names of the files in a folder of the pack, sorted ("Levels" gives "Levels/Level_01", ...).
    std::vector<std::string> List(std::string_view folder) const;

    std::filesystem::path PathOf(std::string_view name) const;

private:
    std::filesystem::path root_;
    mutable std::map<std::string, nlohmann::json, std::less<>> cache_;
};

} // namespace Engine
