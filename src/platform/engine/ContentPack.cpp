#include "platform/engine/ContentPack.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Engine {

void ContentPack::SetRoot(std::filesystem::path root)
{
    root_ = std::move(root);
    cache_.clear();
}

std::filesystem::path ContentPack::PathOf(std::string_view name) const
{
    return root_ / (std::string(name) + ".json");
}

bool ContentPack::Exists(std::string_view name) const
{
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(name), ec);
}

const nlohmann::json& ContentPack::Load(std::string_view name) const
{
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    auto path = PathOf(name);
    std::ifstream in(path);
    if (!in) throw ContentError(fmt::format("{}: the content file is missing", path.string()));
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError(fmt::format("{}: not valid JSON ({})", path.string(), e.what()));
    }
    return cache_.emplace(std::string(name), std::move(parsed)).first->second;
}

std::optional<nlohmann::json> ContentPack::TryLoad(std::string_view name) const
{
    try {
        return Load(name);
    } catch (const ContentError& e) {
        Debug::LogError(e.what());
        return std::nullopt;
    }
}

std::vector<std::string> ContentPack::List(std::string_view folder) const
{
    std::vector<std::string> out;
    std::error_code ec;
    auto dir = root_ / std::string(folder);
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json") continue;
        out.push_back(std::string(folder) + "/" + entry.path().stem().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace Engine
