// Any bytes as the stored "GameData": the load never crashes, keeps what it cannot use
// as stored, and what it then saves reads back to the same text.

#include "game/core/GameConstants.h"
#include "game/core/SaveDataProgress.h"
#include "platform/engine/Application.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool holds, const char* what)
{
    if (holds) return;
    std::fprintf(stderr, "GameData fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    Engine::Application app;
    auto& store = app.Store();
    store.SetString(SaveDataProgress::kKey, input);
    GameConstants::LoadData();
    Check(!SaveDataProgress::isFirstTime(), "the load did not finish");

    const bool loaded = app.Logger().Contains("Data Loaded.");
    const bool replaced = app.Logger().Contains("cannot use as stored");
    if (!loaded || replaced)
        Check(store.GetString(SaveDataProgress::kUnreadableKey) == input, "the input is not kept byte for byte");
    else
        Check(!store.HasKey(SaveDataProgress::kUnreadableKey), "a document read as stored was backed up");
    if (!loaded)
        Check(store.GetString(SaveDataProgress::kKey) == SaveDataProgress::ToJson(GameConstants{}),
              "an unreadable document did not leave a fresh record");

    GameConstants::SaveData();
    const std::string saved = store.GetString(SaveDataProgress::kKey);
    bool asStored = false;
    auto again = SaveDataProgress::FromJson(saved, nullptr, &asStored);
    Check(again.has_value(), "a saved document does not read");
    Check(asStored, "a saved document reads with replaced values");
    Check(SaveDataProgress::ToJson(*again) == saved, "save, load, save changes the text");
    return 0;
}
