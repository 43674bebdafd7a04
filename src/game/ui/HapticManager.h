#pragma once

#include "platform/engine/Component.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One named preset of the haptics JSON asset.
struct HapticConfig
{
    std::string name;
    /// "custom" or "wave"; any other plays nothing.
    std::string type;
    float intensity = 1;
    float sharpness = 0.5f;
    /// Seconds.
    float duration = 0.1f;
    float frequency = 5;
    /// Seconds.
    float length = 1;
};

/// The JSON document: {"configs": [{"name": ..., "type": ..., ...}, ...]}.
struct HapticConfigCollection
{
    std::vector<HapticConfig> configs;
};

/// Named haptic presets from a JSON text asset, played through IOSHaptics.
class HapticManager : public Engine::Component
{
public:
    /// The content name of the JSON asset ("Haptics/HapticPresets"); may be unset.
    std::optional<std::string> jsonFile;
    std::map<std::string, HapticConfig, std::less<>> hapticPresets;

    void Play(std::string_view presetName);

    /// The presets of a document's text, by name (a later entry replaces an earlier one of
    /// the same name; an entry without a name is left out). A document that does not read
    /// gives none, an entry that does not read is left out; each with a warning naming
    /// `file` and the field.
    static std::map<std::string, HapticConfig, std::less<>> ReadConfigs(std::string_view file, std::string_view text);

protected:
    void Awake() override;

private:
    void LoadConfigs();
};
