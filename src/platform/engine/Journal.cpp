#include "platform/engine/Journal.h"

#include "platform/engine/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Engine {

Journal::Journal(const Clock& clock)
    : clock_(clock),
      serializer_(MakeJsonSerializer(line_))
{}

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

void Journal::AppendString(std::string_view text) { AppendJsonString(line_, *serializer_, text); }

template <class Pairs>
void Journal::AppendTexts(const Pairs& pairs)
{
    line_ += '{';
    bool first = true;
    for (const auto& [key, value] : pairs) {
        if (!first) line_ += ',';
        first = false;
        AppendString(key);
        line_ += ':';
        AppendString(value);
    }
    line_ += '}';
}

std::size_t Journal::BeginLine(std::string_view sdk, std::string_view call)
{
    // Written piece by piece in the documented key order, as an ordered object would dump.
    // Most lines come in runs from one moment (a partner's callbacks, the logs they make):
    // the clock's part is written again only when one of its values changed, to the bit.
    const std::int64_t frame = clock_.frameCount();
    const double time = clock_.time(), realtime = clock_.realtime();
    if (!stampKnown_ || frame != stampFrame_ || std::memcmp(&time, &stampTime_, sizeof time) != 0 ||
        std::memcmp(&realtime, &stampRealtime_, sizeof realtime) != 0) {
        line_.clear();
        line_ += "{\"frame\":";
        serializer_->dump(nlohmann::ordered_json(frame), false, false, 0);
        line_ += ",\"time\":";
        serializer_->dump(nlohmann::ordered_json(time), false, false, 0);
        line_ += ",\"realtime\":";
        serializer_->dump(nlohmann::ordered_json(realtime), false, false, 0);
        stamp_.assign(line_);
        stampFrame_ = frame;
        stampTime_ = time;
        stampRealtime_ = realtime;
        stampKnown_ = true;
    } else {
        line_.assign(stamp_);
    }
    line_ += ",\"sdk\":";
    AppendString(sdk);
    line_ += ",\"call\":";
    AppendString(call);
    line_ += ",\"args\":";
    return line_.size();
}

void Journal::EndLine(std::string_view sdk, std::string_view call, std::size_t argsAt)
{
    line_ += "}\n";
    ++total_;
    if (file_.is_open()) {
        file_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
        file_.flush();
        if (!file_) {
            writeFailed_ = true;
            file_.clear();
        }
    }
    if (keep_ == 0) return;
    Kept* entry;
    if (kept_.size() < keep_) {
        entry = &kept_.emplace_back();
    } else {
        entry = &kept_[head_];
        head_ = (head_ + 1) % kept_.size();
    }
    entry->sdk.assign(sdk);
    entry->call.assign(call);
    entry->line.assign(line_, 0, line_.size() - 1);
    entry->argsAt = argsAt;
}

void Journal::Record(std::string_view sdk, std::string_view call, nlohmann::ordered_json args)
{
    std::lock_guard lock(mutex_);
    const std::size_t argsAt = BeginLine(sdk, call);
    if (args.is_null()) line_ += "{}";
    else serializer_->dump(args, false, false, 0);
    EndLine(sdk, call, argsAt);
}

void Journal::RecordText(std::string_view sdk, std::string_view call, std::string_view argsJson)
{
    std::lock_guard lock(mutex_);
    const std::size_t argsAt = BeginLine(sdk, call);
    line_ += argsJson;
    EndLine(sdk, call, argsAt);
}

void Journal::RecordStrings(std::string_view sdk, std::string_view call,
                            std::initializer_list<std::pair<std::string_view, std::string_view>> args)
{
    std::lock_guard lock(mutex_);
    const std::size_t argsAt = BeginLine(sdk, call);
    AppendTexts(args);
    EndLine(sdk, call, argsAt);
}

void Journal::AppendField(const Field& field)
{
    AppendString(field.key_);
    line_ += ':';
    switch (field.kind_) {
    case Field::Kind::Text: AppendString(field.text_); break;
    case Field::Kind::Null: line_ += "null"; break;
    case Field::Kind::Boolean: line_ += field.boolean_ ? "true" : "false"; break;
    // A number held by a json value needs no allocation; the serializer writes it as a dump would.
    case Field::Kind::Real: serializer_->dump(nlohmann::ordered_json(field.real_), false, false, 0); break;
    case Field::Kind::Integer: serializer_->dump(nlohmann::ordered_json(field.integer_), false, false, 0); break;
    case Field::Kind::Unsigned: serializer_->dump(nlohmann::ordered_json(field.unsigned_), false, false, 0); break;
    case Field::Kind::Texts: AppendTexts(*field.texts_); break;
    case Field::Kind::Json: serializer_->dump(*field.json_, false, false, 0); break;
    }
}

void Journal::RecordFields(std::string_view sdk, std::string_view call, std::span<const Field> args)
{
    std::lock_guard lock(mutex_);
    const std::size_t argsAt = BeginLine(sdk, call);
    line_ += '{';
    bool first = true;
    for (const Field& field : args) {
        if (!first) line_ += ',';
        first = false;
        AppendField(field);
    }
    line_ += '}';
    EndLine(sdk, call, argsAt);
}

void Journal::KeepEntries(std::size_t count)
{
    std::lock_guard lock(mutex_);
    // The newest `count`, oldest first, with the ring starting over at the front.
    std::vector<Kept> newest;
    const std::size_t from = kept_.size() > count ? kept_.size() - count : 0;
    for (std::size_t i = from; i < kept_.size(); ++i) newest.push_back(std::move(kept_[(head_ + i) % kept_.size()]));
    kept_ = std::move(newest);
    head_ = 0;
    keep_ = count;
}

std::vector<nlohmann::json> Journal::Entries(std::string_view sdk) const
{
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (std::size_t i = 0; i < kept_.size(); ++i)
        if (const Kept& e = KeptAt(i); sdk.empty() || e.sdk == sdk) out.push_back(nlohmann::json::parse(e.line));
    return out;
}

std::vector<nlohmann::json> Journal::Calls(std::string_view sdk, std::string_view call) const
{
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (std::size_t i = 0; i < kept_.size(); ++i)
        if (const Kept& e = KeptAt(i); e.sdk == sdk && e.call == call) out.push_back(nlohmann::json::parse(e.line));
    return out;
}

std::vector<nlohmann::json> Journal::Recent(std::size_t count) const
{
    std::lock_guard lock(mutex_);
    std::vector<nlohmann::json> out;
    for (std::size_t i = kept_.size() > count ? kept_.size() - count : 0; i < kept_.size(); ++i)
        out.push_back(nlohmann::json::parse(KeptAt(i).line));
    return out;
}

std::vector<Journal::Call> Journal::RecentCalls(std::size_t count) const
{
    std::lock_guard lock(mutex_);
    std::vector<Call> out;
    for (std::size_t i = kept_.size() > count ? kept_.size() - count : 0; i < kept_.size(); ++i) {
        const Kept& e = KeptAt(i);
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
    head_ = 0;
}

} // namespace Engine
