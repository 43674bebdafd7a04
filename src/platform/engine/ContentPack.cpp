#include "platform/engine/ContentPack.h"

#include "platform/engine/JsonDepth.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <ctime>
#include <sstream>

namespace Engine {

namespace {
/// What a file was when it was read: a later read with the same answers needs no reading.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;

    static std::optional<FileStamp> Of(const std::filesystem::path& path)
    {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return FileStamp{st.st_dev, st.st_ino, st.st_size,
                         static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    }
};

/// Files parsed by any pack of the process, by path, with the text they were parsed from:
/// a later pack takes the parsed document (dear) only when the file still holds the same
/// text, so a file rewritten between two launches is never handed back stale. The text is
/// read again (cheap) unless the file's stamp is unchanged and was already old when it was
/// read: the file system's clock is coarse, so a rewrite within the same tick can leave the
/// same modification time, but never one that far back.
struct SharedParsed
{
    /// How old a modification time must be for an unchanged stamp to stand for unchanged text.
    static constexpr std::int64_t kSettledNs = 2'000'000'000;

    struct File
    {
        std::string text;
        std::shared_ptr<const nlohmann::json> parsed;
        FileStamp stamp;
        bool settled = false;
    };
    std::mutex mutex;
    bool on = true;
    std::map<std::string, File, std::less<>> files;

    static bool Settled(const std::optional<FileStamp>& stamp)
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
        return stamp && stamp->modifiedNs < nowNs - kSettledNs;
    }
};
SharedParsed& SharedFiles()
{
    static SharedParsed files;
    return files;
}
} // namespace

std::filesystem::path ContentPack::DefaultRoot()
{
    // A variable that is set but empty counts as unset.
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
    // This destroys the JSON that Load handed out by reference, so readers and references from the
    // old root must not be used afterwards.
    cache_.clear();
    problems_.clear();
}

std::filesystem::path ContentPack::PathOf(std::string_view name) const
{
    // The suffix is appended as text, so a dot in a name survives: "a.b" becomes "a.b.json". The
    // name is not checked here; callers that touch the disk run IsValidName first.
    return root_ / (std::string(name) + ".json");
}

bool ContentPack::IsValidName(std::string_view name)
{
    // Joining an absolute path to root_ would replace root_ altogether, hence the test for a
    // leading slash.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: in "a/" the second part starts at
    // 2, the size, and comes out empty. For "a/b" start ends at 4 and the loop stops.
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
    // The error_code overload makes a file system error read as "not there" instead of throwing.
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
    SharedParsed& shared = SharedFiles();
    // Taken before the read: a rewrite during the read leaves a stamp that differs next time.
    const auto stamp = FileStamp::Of(path);
    if (!stamp) throw ContentError(fmt::format("{}: the content file is missing", path.string()));
    {
        std::lock_guard lock(shared.mutex);
        if (auto it = shared.files.find(path.string());
            shared.on && it != shared.files.end() && it->second.settled && it->second.stamp == *stamp)
            return *cache_.emplace(std::string(name), it->second.parsed).first->second;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw ContentError(fmt::format("{}: the content file is missing", path.string()));
    std::stringstream read;
    read << in.rdbuf();
    std::string text = std::move(read).str();
    const bool settled = SharedParsed::Settled(stamp);
    {
        std::lock_guard lock(shared.mutex);
        if (auto it = shared.files.find(path.string());
            shared.on && it != shared.files.end() && it->second.text == text) {
            it->second.stamp = *stamp;
            it->second.settled = settled;
            return *cache_.emplace(std::string(name), it->second.parsed).first->second;
        }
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
        if (shared.on)
            shared.files.insert_or_assign(path.string(), SharedParsed::File{std::move(text), document, *stamp, settled});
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
        // Returns a copy, which stays valid after SetRoot, unlike the reference from Load.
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
    // A folder that cannot be opened gives an empty list. Subfolders are not entered.
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".json" || !entry.is_regular_file(ec)) continue;
        out.push_back(prefix + entry.path().stem().string());
    }
    // Directory order is unspecified; sorting makes the result the same on every machine.
    std::sort(out.begin(), out.end());
    return out;
}

ContentReader ContentReader::Of(const ContentPack& pack, std::string_view name)
{
    const nlohmann::json& root = pack.Load(name);
    return ContentReader(pack.PathOf(name).string(), root);
}

namespace {
// Field adds ".name" (or "name" at an empty path), Elements "[i]".
void AppendField(std::string& path, std::string_view field)
{
    if (!path.empty()) path += '.';
    path += field;
}

/// Extends `path` to `target` below `at`; false, with `path` as it was, when it is not there.
bool PathTo(const nlohmann::json& at, const nlohmann::json* target, std::string& path)
{
    if (&at == target) return true;
    const std::size_t size = path.size();
    if (at.is_object()) {
        for (const auto& [key, value] : at.get_ref<const nlohmann::json::object_t&>()) {
            AppendField(path, key);
            if (PathTo(value, target, path)) return true;
            path.resize(size);
        }
    } else if (at.is_array()) {
        for (std::size_t i = 0; i < at.size(); ++i) {
            path += fmt::format("[{}]", i);
            if (PathTo(at[i], target, path)) return true;
            path.resize(size);
        }
    }
    return false;
}
} // namespace

std::string ContentReader::Path() const
{
    std::string path = origin_->path;
    PathTo(*origin_->root, node_, path);
    return path;
}

void ContentReader::Fail(std::string_view problem) const
{
    const std::string path = Path();
    if (path.empty()) throw ContentError(fmt::format("{}: {}", File(), problem));
    throw ContentError(fmt::format("{}: {}: {}", File(), path, problem));
}

// Scalars other than strings are quoted by value, strings and containers only by kind, which keeps
// the message short: "expected a string, found the integer 3".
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
    // An explicit null counts as absent, which is what lets Optional fall back to its default.
    return it != object.end() && !it->is_null();
}

ContentReader ContentReader::Field(std::string_view field) const
{
    const auto& object = Object();
    auto it = object.find(field);
    if (it == object.end()) {
        std::string path = Path();
        AppendField(path, field);
        ContentReader(File(), *node_, std::move(path)).Fail("required field is missing");
    }
    return ContentReader(origin_, *it);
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
        out.push_back(ContentReader(origin_, (*node_)[i]));
    return out;
}

} // namespace Engine
