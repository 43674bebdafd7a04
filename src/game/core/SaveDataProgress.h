#pragma once

#include "game/core/GameConstants.h"

#include <optional>
#include <string>
#include <string_view>

/// Keeps GameConstants::Instance() in the device key-value store as one indented JSON
/// document under "GameData". Loads once per process; from then on saves on every focus
/// change and on quit, besides the explicit saves of game code. Main thread only.
///
/// A stored document that does not read as a JSON object would otherwise fail every start
/// of the game. LoadData keeps that text under kUnreadableKey (or the first free
/// "GameData_unreadable_N" when an earlier, different text is kept there already), logs an
/// error naming the key and goes on with a fresh record, which it saves at once. A member of
/// the wrong type reads as absent (its fresh default) with a warning; unknown members are
/// ignored and arrays take the length stored in the document.
class SaveDataProgress
{
public:
    static constexpr const char* kKey = "GameData";
    static constexpr const char* kUnreadableKey = "GameData_unreadable";

    /// True until the first LoadData of the process has run.
    static bool& isFirstTime();

    /// Writes the current record. Never throws: a failure is logged as an error and the
    /// previous document stays in the store.
    static void SaveData();
    /// Loads the stored record on the first call of the process and registers the save
    /// hooks; later calls do nothing.
    static void LoadData();
    /// Writes the document of a fresh record without touching the record in memory, so the
    /// next save writes the in-memory progress over the reset.
    static void ResetData();
    /// Saves on every focus change, gained or lost, once the record has been loaded.
    static void Application_focusChanged(bool hasFocus);

    /// The saved form: members in declaration order, two-blank indent, one array element
    /// per line, the float in the shortest form that reads back to the same value.
    static std::string ToJson(const GameConstants& record);
    /// Reads a saved document; std::nullopt (and the reason in `error`) when the text is
    /// not a JSON object.
    static std::optional<GameConstants> FromJson(std::string_view text, std::string* error = nullptr);
};
