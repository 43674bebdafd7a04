#include "platform/engine/Journal.h"

#include "platform/engine/Clock.h"

namespace Engine {

Journal::~Journal() { Close(); }

bool Journal::Open(const std::filesystem::path& file, std::string& error)
{
    std::lock_guard lock(mutex_);
    if (file_.is_open()) file_.close();
    file_.open(file, std::ios::out | std::ios::trunc);
    if (!file_) {
        error = "cannot write the journal file " + file.string();
        return false;
    }
    return true;
}

void Journal::Close()
{
    std::lock_guard lock(mutex_);
    if (file_.is_open()) file_.close();
}

bool Journal::IsWriting() const
{
    std::lock_guard lock(mutex_);
    return file_.is_open();
}

void Journal::Record(std::string_view sdk, std::string_view call, nlohmann::json args)
{
    nlohmann::json entry = nlohmann::json::object();
    entry["frame"] = clock_.frameCount();
    entry["time"] = clock_.time();
    entry["realtime"] = clock_.realtimeSinceStartup();
    entry["sdk"] = sdk;
    entry["call"] = call;
    entry["args"] = args.is_null() ? nlohmann::json::object() : std::move(args);
    std::lock_guard lock(mutex_);
    ++total_;
    if (file_.is_open()) {
        file_ << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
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
