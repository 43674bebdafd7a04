#include "platform/sandbox/SandboxScenario.h"

#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxAdKnobs.h"
#include "platform/sandbox/SandboxRemoteValues.h"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace Sandbox {

namespace {

enum class Kind
{
    Number,
    Flag,
    Text
};

/// The knobs the sandboxes read, so a typo'd type fails at start-up and not mid-run.
/// Each sandbox lists its own knobs here; `values` limits a text to its accepted words.
struct KnownKnob
{
    std::string_view partner;
    std::string_view key;
    Kind kind;
    std::initializer_list<std::string_view> values = {};
};

const std::array kKnownKnobs{
    KnownKnob{"UMP", "geography", Kind::Text, {"EEA", "notEEA", "regulatedUSState", "other"}},
    KnownKnob{"UMP", "outcome", Kind::Text,
              {"form", "noFormRequired", "updateError", "loadError", "showError", "hang"}},
    KnownKnob{"UMP", "botAnswer", Kind::Text, {"accept", "refuse"}},
    KnownKnob{"UMP", "updateLatency", Kind::Number},
    KnownKnob{"UMP", "loadLatency", Kind::Number},
    KnownKnob{"UMP", "latencyJitter", Kind::Number},
    KnownKnob{"UMP", "hangSeconds", Kind::Number},
    KnownKnob{"UMP", "privacyOptionsRequired", Kind::Flag},
    KnownKnob{"Firebase", "dependencyStatus", Kind::Text,
              {"Available", "UnavailableDisabled", "UnavailableInvalid", "UnavailableMissing",
               "UnavailablePermission", "UnavailableUpdating", "UnavailableUpdaterequired", "UnavailableOther"}},
    KnownKnob{"Firebase", "dependencyLatency", Kind::Number},
    KnownKnob{"Firebase", "fetch", Kind::Text, {"success", "failure", "throttled", "hang"}},
    KnownKnob{"Firebase", "fetchLatency", Kind::Number},
    KnownKnob{"Firebase", "fetchLatencyJitter", Kind::Number},
    KnownKnob{"Adjust", "attributionLatency", Kind::Number},
    KnownKnob{"GameAnalytics", "servesRemoteConfigs", Kind::Flag},
    KnownKnob{"GameAnalytics", "remoteConfigsLatency", Kind::Number},
    KnownKnob{"PlayReview", "requestOutcome", Kind::Text,
              {"ok", "playStoreNotFound", "networkError", "invalidRequest", "internalError"}},
    KnownKnob{"PlayReview", "launchOutcome", Kind::Text,
              {"ok", "playStoreNotFound", "networkError", "invalidRequest", "internalError"}},
    KnownKnob{"PlayReview", "latency", Kind::Number},
    KnownKnob{"PlayReview", "latencyJitter", Kind::Number},
};

std::string_view KindName(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return "a number";
    case Kind::Flag:
        return "true or false";
    case Kind::Text:
        return "a text";
    }
    return "a value";
}

bool HasKind(const nlohmann::json& value, Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return value.is_number();
    case Kind::Flag:
        return value.is_boolean();
    case Kind::Text:
        return value.is_string();
    }
    return false;
}


std::string WrongType(std::string_view partner, std::string_view key, Kind kind, const nlohmann::json& value)
{
    return fmt::format("{}.{}: expected {}, found {}", partner, key, KindName(kind), ShownInMessage(value));
}

const nlohmann::json& EmptyObject()
{
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}

/// Reads one JSON document; an empty path gives an empty object.
bool ReadDocument(const std::filesystem::path& path, std::string_view what, nlohmann::json& out,
                  std::string& error)
{
    out = nlohmann::json::object();
    if (path.empty()) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("{} file {}: cannot be read", what, path.string());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded()) {
        error = fmt::format("{} file {}: not valid JSON", what, path.string());
        return false;
    }
    out = std::move(parsed);
    return true;
}

// splitmix64: a small, well-mixed step so nearby seeds give unrelated streams.
std::uint64_t Mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct CurrentSlot
{
    Scenario scenario;
};

} // namespace

Scenario::Scenario(nlohmann::json knobs, nlohmann::json remote, std::uint64_t seed)
    : knobs_(knobs.is_object() ? std::move(knobs) : nlohmann::json::object()),
      remote_(remote.is_object() ? std::move(remote) : nlohmann::json::object()), seed_(seed)
{
}

std::string Scenario::Validate(const nlohmann::json& knobs, const nlohmann::json& remote)
{
    if (!knobs.is_object()) return fmt::format("expected a JSON object of sections, found {}", ShownInMessage(knobs));
    for (const auto& [partner, section] : knobs.items())
        if (!section.is_object())
            return fmt::format("{}: expected an object of knobs, found {}", partner, ShownInMessage(section));
    for (const auto& knob : kKnownKnobs) {
        auto section = knobs.find(std::string(knob.partner));
        if (section == knobs.end()) continue;
        auto value = section->find(std::string(knob.key));
        if (value == section->end()) continue;
        if (!HasKind(*value, knob.kind)) return WrongType(knob.partner, knob.key, knob.kind, *value);
        if (knob.values.size() == 0) continue;
        const auto& word = value->get_ref<const std::string&>();
        bool known = false;
        std::string accepted;
        for (auto allowed : knob.values) {
            known = known || word == allowed;
            accepted += accepted.empty() ? "" : ", ";
            accepted += allowed;
        }
        if (!known)
            return fmt::format("{}.{}: \"{}\" is not one of {}", knob.partner, knob.key, word, accepted);
    }
    // The ad sandboxes check their own sections: their format knobs are "<format>.<knob>".
    if (auto problem = ValidateAdKnobs(knobs); !problem.empty()) return problem;
    if (!remote.is_object()) return fmt::format("expected a JSON object of servers, found {}", ShownInMessage(remote));
    for (const auto& [server, values] : remote.items())
        if (!values.is_object())
            return fmt::format("{}: expected an object of key to value, found {}", server, ShownInMessage(values));
    return {};
}

std::optional<Scenario> Scenario::Load(const std::filesystem::path& sandboxFile,
                                       const std::filesystem::path& remoteFile, std::uint64_t seed,
                                       std::string& error)
{
    nlohmann::json knobs;
    nlohmann::json remote;
    if (!ReadDocument(sandboxFile, "sandbox", knobs, error)) return std::nullopt;
    if (!ReadDocument(remoteFile, "remote", remote, error)) return std::nullopt;
    if (auto problem = Validate(knobs, nlohmann::json::object()); !problem.empty()) {
        error = fmt::format("sandbox file {}: {}", sandboxFile.string(), problem);
        return std::nullopt;
    }
    if (auto problem = Validate(nlohmann::json::object(), remote); !problem.empty()) {
        error = fmt::format("remote file {}: {}", remoteFile.string(), problem);
        return std::nullopt;
    }
    return Scenario(std::move(knobs), std::move(remote), seed);
}

const nlohmann::json& Scenario::Section(std::string_view partner) const
{
    auto it = knobs_.find(std::string(partner));
    if (it == knobs_.end() || !it->is_object()) return EmptyObject();
    return *it;
}

const nlohmann::json& Scenario::Remote(std::string_view server) const
{
    auto it = remote_.find(std::string(server));
    if (it == remote_.end() || !it->is_object()) return EmptyObject();
    return *it;
}

const nlohmann::json* Scenario::Knob(std::string_view partner, std::string_view key) const
{
    const auto& section = Section(partner);
    auto it = section.find(std::string(key));
    return it == section.end() ? nullptr : &*it;
}

double Scenario::Number(std::string_view partner, std::string_view key, double fallback) const
{
    const auto* value = Knob(partner, key);
    if (!value) return fallback;
    if (!value->is_number()) throw ScenarioError(WrongType(partner, key, Kind::Number, *value));
    return value->get<double>();
}

bool Scenario::Flag(std::string_view partner, std::string_view key, bool fallback) const
{
    const auto* value = Knob(partner, key);
    if (!value) return fallback;
    if (!value->is_boolean()) throw ScenarioError(WrongType(partner, key, Kind::Flag, *value));
    return value->get<bool>();
}

std::string Scenario::Text(std::string_view partner, std::string_view key, std::string fallback) const
{
    const auto* value = Knob(partner, key);
    if (!value) return fallback;
    if (!value->is_string()) throw ScenarioError(WrongType(partner, key, Kind::Text, *value));
    return value->get<std::string>();
}

std::uint64_t Scenario::StreamSeed(std::string_view partner) const
{
    // FNV-1a of the name, so the mix does not depend on the library's std::hash.
    std::uint64_t name = 0xCBF29CE484222325ull;
    for (unsigned char c : partner) {
        name ^= c;
        name *= 0x100000001B3ull;
    }
    return Mix(Mix(seed_) ^ name);
}

const Scenario& CurrentScenario() { return Engine::Application::Current().Context<CurrentSlot>().scenario; }

void SetCurrentScenario(Scenario scenario)
{
    Engine::Application::Current().Context<CurrentSlot>().scenario = std::move(scenario);
}

} // namespace Sandbox
