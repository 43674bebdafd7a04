#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace FashionDuel {

/// Where the data directory is, from the `--data-dir` value (empty when not given) and the
/// environment's XDG_DATA_HOME and HOME (null when unset): the override, else
/// $XDG_DATA_HOME/fashion-duel, else $HOME/.local/share/fashion-duel. A relative
/// XDG_DATA_HOME is ignored, as the XDG base directory rules say. Empty when none applies.
std::filesystem::path DataDirFor(const std::filesystem::path& overrideDir, const char* xdgDataHome,
                                 const char* home);

/// The data directory for this process, created (private to the user) when missing.
/// Nothing, with the reason in `error`, when it cannot be found or created.
std::optional<std::filesystem::path> ResolveDataDir(const std::filesystem::path& overrideDir,
                                                    std::string& error);

} // namespace FashionDuel
