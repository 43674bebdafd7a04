/*
 * Turns the TCF values that the consent SDK stored into the two preferences for European area and
 * personalised ads. UpdateAdServingMode reads the store, logs a shortened copy and writes both
 * preferences, leaving the decision to GrantsPersonalizedAds, which depends on its argument alone.
 */
#include "monetization/consent/TcfPurposes.h"

#include "monetization/sdk/Message.h"
#include "monetization/sdk/MonetizationPreferences.h"
#include "platform/engine/Application.h"
#include "platform/partners/Ump.h"

namespace Monetization::Runtime::Consent {

namespace {
// A TC string can be long, but a purposes string has one character per purpose: this is
// far beyond any real one and keeps a corrupt store from flooding the log.
constexpr std::size_t kLoggedPurposesLimit = 64;
} // namespace

bool CompareStringWithChars(std::string_view consent, std::string_view acquired)
{
    return consent.size() == acquired.size() && consent == acquired;
}

bool GrantsPersonalizedAds(std::optional<std::string_view> purposeConsents)
{
    // The highest position read below is 9, so ten characters is the least that keeps every index
    // in range.
    if (!purposeConsents || purposeConsents->size() < 10) return false;
    std::string acquired;
    // "1111001011" yields "1111111" and grants, because positions 4, 5 and 7 are not looked at.
    // "1111001010" yields "1111110" and refuses.
    for (int position : kPersonalizedAdsPurposes)
        acquired.push_back((*purposeConsents)[static_cast<std::size_t>(position)]);
    return CompareStringWithChars("1111111", acquired);
}

TcfValues TcfValues::Read()
{
    auto& store = Engine::Application::Current().Store();
    TcfValues values;
    const std::string purposesKey(Partners::kIabTcfPurposeConsents);
    // The type is checked before the read, so a value stored as another type counts as missing.
    if (store.HasKey(purposesKey) && store.TypeOf(purposesKey) == Engine::KeyValueStore::Type::String)
        values.purposeConsents = store.GetString(purposesKey);
    const std::string gdprKey(Partners::kIabTcfGdprApplies);
    if (store.TypeOf(gdprKey) == Engine::KeyValueStore::Type::Int) values.gdprApplies = store.GetInt(gdprKey, 0);
    return values;
}

void UpdateAdServingMode()
{
    using Logger::Message;
    using Logger::Tag;
    const auto values = TcfValues::Read();
    std::string shown = values.purposeConsents ? *values.purposeConsents : "null";
    if (shown.size() > kLoggedPurposesLimit) shown = shown.substr(0, kLoggedPurposesLimit) + "...";
    // Control characters such as line breaks would split the log entry. Only the logged copy is
    // changed; the decision below uses the full string.
    for (auto& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    Message::LogFormat(Tag::UMP, "PurposeConsents = {0}, gdprApplies = {1}", shown, values.gdprApplies);
    MonetizationPreferences::ConsentEuropeanArea.Set(values.gdprApplies == 1);
    std::optional<std::string_view> purposes;
    // This view points into `values`, which must outlive the call below.
    if (values.purposeConsents) purposes = *values.purposeConsents;
    MonetizationPreferences::PersonalizedAds.Set(GrantsPersonalizedAds(purposes));
}

} // namespace Monetization::Runtime::Consent
