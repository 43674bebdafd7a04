// Any bytes as the remote "AdConfig": the read never crashes, the gap it leaves is never
// negative, a text without a readable record leaves the defaults as they were, and a
// member the record lacks keeps its default (a partial record never drops the pacing).

#include "RemoteRecordFuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Engine::Application app;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const AdConfigDefaultSO defaults{{10, true, false}};
    const AdConfig read = RemoteRecordFuzz::Read("AdConfig", text, defaults).defaultConfig;

    if (read.interstitialDelay < 0) RemoteRecordFuzz::Fail("AdConfig", "the gap is negative");
    const auto json = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json* record = RemoteRecordFuzz::RecordOf(json);
    const auto lacks = [record](const char* member) { return !record || !record->contains(member); };
    if (lacks("interstitialDelay") && read.interstitialDelay != defaults.defaultConfig.interstitialDelay)
        RemoteRecordFuzz::Fail("AdConfig", "the gap changed without one being sent");
    if (lacks("canShowIngameMaxInter") && read.canShowIngameMaxInter != defaults.defaultConfig.canShowIngameMaxInter)
        RemoteRecordFuzz::Fail("AdConfig", "canShowIngameMaxInter changed without a value being sent");
    if (lacks("ShowAlternateInter") && read.ShowAlternateInter != defaults.defaultConfig.ShowAlternateInter)
        RemoteRecordFuzz::Fail("AdConfig", "ShowAlternateInter changed without a value being sent");
    return 0;
}
