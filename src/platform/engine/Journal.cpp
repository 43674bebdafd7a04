#include "platform/engine/Journal.h"

#include "platform/engine/Clock.h"

#include <cerrno>
#include <cstring>

namespace Engine {

Journal::~Journal()
{
    Close();
}

bool Journal::Open(const std::filesystem::path& file, std::string& error)
{
    std::lock_guard lock(mutex_);
    if (file_.is_open()) file_.close();
    file_.clear();
    writeFailed_ = false;
    errno = 0;
    file_.open(file, std::ios::out | std::ios::trunc);
    if (!file_) {
        error = "cannot write the journal file " + file.string();
        if (errno != 0) error += std::string(": ") + std::strerror(errno);
        file_.clear();
        return false;
    }
    return true;
}

bool Journal::Close()
{
    std::lock_guard lock(mutex_);
    if (file_.is_open()) {
        file_.close();
        if (!file_) writeFailed_ = true;
    }
    file_.clear();
    return !writeFailed_;
}

bool Journal::IsWriting() const
{
    std::lock_guard lock(mutex_);
    return file_.is_open();
}

void Journal::Record(std::string_view sdk, std::string_view call, nlohmann::ordered_json args)
{
    // The plain json type sorts keys; the line keeps the documented order instead.
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["frame"] = clock_.frameCount();
    line["time"] = clock_.time();
    line["realtime"] = clock_.realtime();
    line["sdk"] = sdk;
    line["call"] = call;
    line["args"] = args.is_null() ? nlohmann::ordered_json::object() : std::move(args);
    nlohmann::json entry = line;
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    std::lock_guard lock(mutex_);
    ++total_;
    if (file_.is_open()) {
        file_.write(text.data(), static_cast<std::streamsize>(text.size()));
        file_.flush();
        if (!file_) {
            writeFailed_ = true;
            file_.clear();
        }
    }
    kept_.push_back(std::move(entry));
    if (kept_.size() > kKeptEntries) kept_.pop_front();
}

std::vector<nlohmann::json> Journal::Entries(std::string_view sdk) const
{
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (auto& e : kept_)
        if (sdk.empty() || e["sdk"] == sdk) out.push_back(e);
    return out;
}

std::vector<nlohmann::json> Journal::Calls(std::string_view sdk, std::string_view call) const
{
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (auto& e : kept_)
        if (e["sdk"] == sdk && e["call"] == call) out.push_back(e);
    return out;
}

std::vector<nlohmann::json> Journal::Recent(std::size_t count) const
{
    std::lock_guard lock(mutex_);
    std::size_t from = kept_.size() > count ? kept_.size() - count : 0;
    return {kept_.begin() + static_cast<std::ptrdiff_t>(from), kept_.end()};
}

std::uint64_t Journal::TotalRecorded() const
{
    std::lock_guard lock(mutex_);
    return total_;
}

void Journal::ClearKept()
{
    std::lock_guard lock(mutex_);
    kept_.clear();
}

} // namespace Engine
