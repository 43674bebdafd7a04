// Any bytes as the haptic presets asset: the read never crashes, and every preset it keeps
// is stored under its own, non-empty name.

#include "game/ui/HapticManager.h"
#include "platform/engine/Application.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Engine::Application app;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, config] : HapticManager::ReadConfigs("HapticPresets.json", text)) {
        if (name.empty() || name != config.name) {
            std::fprintf(stderr, "HapticPresets fuzz: a preset is kept under the wrong name\n");
            std::abort();
        }
    }
    return 0;
}
