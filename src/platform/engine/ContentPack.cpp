#include "platform/engine/ContentPack.h"

#include "platform/engine/JsonDepth.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Engine {

namespace {
/// Files parsed by any pack of the process, by path, with the text they were parsed from:
/// a later pack reads the file again (cheap) and takes the parsed document (dear) only when
/// the text is the same, so a file rewritten between two launches is never handed back stale.
struct SharedParsed
{
    struct File
    {
        std::string text;
        std::shared_ptr<const nlohmann::json> parsed;
    };
    std::mutex mutex;
    bool on = true;
    std::map<std::string, File, std::less<>> files;
};
SharedParsed& SharedFiles()
{
    static SharedParsed files;
    return files;
}
} // namespace

std::filesystem::path ContentPack::DefaultRoot()
{
    if (const char* env = std::getenv(kRootVariable); env && *env) return env;
#ifdef FD_CONTENT_DIR
    return FD_CONTENT_DIR;
#else
    return "content";
#endif
}

void ContentPack::SetRoot(std::filesystem::path root)
{
    root_ = std::move(root);
    cache_.clear();
    problems_.clear();
}

std::filesystem::path ContentPack::PathOf(std::string_view name) const
{
    return root_ / (std::string(name) + ".json");
}

bool ContentPack::IsValidName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = std::min(name.find('/', start), name.size());
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool ContentPack::Exists(std::string_view name) const
{
    // A parsed file is there for this pack (Load gives it), without asking the file system.
    if (cache_.find(name) != cache_.end()) return true;
    if (!IsValidName(name)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(name), ec);
}

const nlohmann::json& ContentPack::Load(std::string_view name) const
{
    if (auto it = cache_.find(name); it != cache_.end()) return *it->second;
    if (!IsValidName(name)) {
        throw ContentError(
            fmt::format("{}: not a content name (a relative path inside {})", name, root_.string()));
    }
    auto path = PathOf(name);
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
    if (!in.is_open()) throw ContentError(fmt::format("{}: the content file is missing", path.string()));
    std::stringstream read;
    read << in.rdbuf();
    std::string text = std::move(read).str();
    SharedParsed& shared = SharedFiles();
    {
        std::lock_guard lock(shared.mutex);
        if (auto it = shared.files.find(path.string());
            shared.on && it != shared.files.end() && it->second.text == text)
            return *cache_.emplace(std::string(name), it->second.parsed).first->second;
    }
    nlohmann::json parsed;
    try {
        parsed = ParseJsonWithinDepth(text);
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, or a number too large for a double ("1e700").
        throw ContentError(fmt::format("{}: not valid JSON ({})", path.string(), e.what()));
    } catch (const std::length_error& e) {
        throw ContentError(fmt::format("{}: {}", path.string(), e.what()));
    }
    auto document = std::make_shared<const nlohmann::json>(std::move(parsed));
    {
        std::lock_guard lock(shared.mutex);
        if (shared.on) shared.files.insert_or_assign(path.string(), SharedParsed::File{std::move(text), document});
    }
    return *cache_.emplace(std::string(name), std::move(document)).first->second;
}

void ContentPack::ShareParsedFiles(bool on)
{
    std::lock_guard lock(SharedFiles().mutex);
    SharedFiles().on = on;
    if (!on) SharedFiles().files.clear();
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
    if (!folder.empty() && !IsValidName(folder)) return out;
    std::error_code ec;
    auto dir = folder.empty() ? root_ : root_ / std::string(folder);
    const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json" || !entry.is_regular_file(ec)) continue;
        out.push_back(prefix + entry.path().stem().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

ContentReader ContentReader::Of(const ContentPack& pack, std::string_view name)
{
    const nlohmann::json& root = pack.Load(name);
    return ContentReader(pack.PathOf(name).string(), root);
}

void ContentReader::Fail(std::string_view problem) const
{
    if (path_.empty()) throw ContentError(fmt::format("{}: {}", file_, problem));
    throw ContentError(fmt::format("{}: {}: {}", file_, path_, problem));
}

void ContentReader::Expected(std::string_view what) const
{
    const nlohmann::json& v = *node_;
    std::string found;
    switch (v.type()) {
    case nlohmann::json::value_t::null:
        found = "null";
        break;
    case nlohmann::json::value_t::boolean:
        found = v.get<bool>() ? "true" : "false";
        break;
    case nlohmann::json::value_t::string:
        found = "a string";
        break;
    case nlohmann::json::value_t::array:
        found = "an array";
        break;
    case nlohmann::json::value_t::object:
        found = "an object";
        break;
    case nlohmann::json::value_t::number_float:
        found = "the number " + v.dump();
        break;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
        found = "the integer " + v.dump();
        break;
    default:
        found = v.type_name();
        break;
    }
    Fail(fmt::format("expected {}, found {}", what, found));
}

const nlohmann::json& ContentReader::Object() const
{
    if (!node_->is_object()) Expected("an object");
    return *node_;
}

bool ContentReader::Has(std::string_view field) const
{
    const auto& object = Object();
    auto it = object.find(field);
    return it != object.end() && !it->is_null();
}

ContentReader ContentReader::Field(std::string_view field) const
{
    const auto& object = Object();
    std::string path = path_.empty() ? std::string(field) : fmt::format("{}.{}", path_, field);
    auto it = object.find(field);
    if (it == object.end()) {
        ContentReader(file_, *node_, path).Fail("required field is missing");
    }
    return ContentReader(file_, *it, std::move(path));
}

std::vector<ContentReader> ContentReader::Elements(std::string_view field) const
{
    return Field(field).Elements();
}

std::vector<ContentReader> ContentReader::Elements() const
{
    if (!node_->is_array()) Expected("an array");
    std::vector<ContentReader> out;
    out.reserve(node_->size());
    for (std::size_t i = 0; i < node_->size(); ++i)
        out.emplace_back(file_, (*node_)[i], fmt::format("{}[{}]", path_, i));
    return out;
}

} // namespace Engine
