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

namespace {
std::string Dump(const nlohmann::ordered_json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace

void Journal::Record(std::string_view sdk, std::string_view call, nlohmann::ordered_json args)
{
    // Written piece by piece in the documented key order, as an ordered object would dump,
    // without building one per call.
    Kept entry;
    entry.sdk = sdk;
    entry.call = call;
    std::string& text = entry.line;
    text.reserve(128);
    text += "{\"frame\":";
    text += Dump(clock_.frameCount());
    text += ",\"time\":";
    text += Dump(clock_.time());
    text += ",\"realtime\":";
    text += Dump(clock_.realtime());
    text += ",\"sdk\":";
    text += Dump(sdk);
    text += ",\"call\":";
    text += Dump(call);
    text += ",\"args\":";
    entry.argsAt = text.size();
    text += args.is_null() ? std::string("{}") : Dump(args);
    text += "}\n";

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
    if (keep_ == 0) return;
    text.pop_back();
    kept_.push_back(std::move(entry));
    while (kept_.size() > keep_) kept_.pop_front();
}

void Journal::KeepEntries(std::size_t count)
{
    std::lock_guard lock(mutex_);
    keep_ = count;
    while (kept_.size() > keep_) kept_.pop_front();
}

std::vector<nlohmann::json> Journal::Entries(std::string_view sdk) const
{
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (auto& e : kept_)
        if (sdk.empty() || e.sdk == sdk) out.push_back(nlohmann::json::parse(e.line));
    return out;
}

std::vector<nlohmann::json> Journal::Calls(std::string_view sdk, std::string_view call) const
{
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (auto& e : kept_)
        if (e.sdk == sdk && e.call == call) out.push_back(nlohmann::json::parse(e.line));
    return out;
}

std::vector<nlohmann::json> Journal::Recent(std::size_t count) const
{
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (std::size_t i = kept_.size() > count ? kept_.size() - count : 0; i < kept_.size(); ++i)
        out.push_back(nlohmann::json::parse(kept_[i].line));
    return out;
}

std::vector<Journal::Call> Journal::RecentCalls(std::size_t count) const
{
    std::lock_guard lock(mutex_);
    std::vector<Call> out;
    for (std::size_t i = kept_.size() > count ? kept_.size() - count : 0; i < kept_.size(); ++i) {
        const Kept& e = kept_[i];
        // The line ends with the args object and the line's closing brace.
        out.push_back({e.sdk, e.call, e.line.substr(e.argsAt, e.line.size() - e.argsAt - 1)});
    }
    return out;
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
