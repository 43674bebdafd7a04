#pragma once

#include <iosfwd>

namespace FashionDuel {
struct PlayOptions;
}

/// The window module's one entry, which `play` looks up by name once it has loaded the
/// module: runs the game in the window as `FashionDuel::RunPlay` does.
extern "C" int FashionDuelPlayWindow(const FashionDuel::PlayOptions* options, std::ostream* out, std::ostream* err);

namespace FashionDuel::Play {

/// The module's file, next to the executable.
inline constexpr const char* kWindowModuleFile = "fashion-duel-window.so";
inline constexpr const char* kWindowEntryName = "FashionDuelPlayWindow";
using WindowEntry = decltype(&FashionDuelPlayWindow);

} // namespace FashionDuel::Play
