// Any bytes as the stored "IABTCF_PurposeConsents": the purpose rule never crashes, grants
// only when every needed position holds '1', and recomputing the ad-serving mode from the
// store goes through.

#include "monetization/consent/TcfPurposes.h"
#include "platform/engine/Application.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace Consent = Monetization::Runtime::Consent;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    bool expected = text.size() >= 10;
    for (int position : Consent::kPersonalizedAdsPurposes)
        expected = expected && static_cast<std::size_t>(position) < text.size() && text[position] == '1';
    if (Consent::GrantsPersonalizedAds(text) != expected) {
        std::fprintf(stderr, "TcfPurposes fuzz: the purpose rule disagrees with the needed positions\n");
        std::abort();
    }

    Engine::Application app;
    app.Logger().SetEcho(false);
    app.Store().SetString("IABTCF_PurposeConsents", std::string(text));
    app.Store().SetInt("IABTCF_gdprApplies", 1);
    Consent::UpdateAdServingMode();
    return 0;
}
