// The window where its code is not linked in: `play` loads it from its module, so that SDL
// and the libraries it pulls in are loaded only by the command that opens a window. Built
// with hidden symbols, so that the module's own `RunPlay` is the one it calls.
#include "Commands.h"
#include "play/Play.h"
#include "play/WindowModule.h"

#include <dlfcn.h>
#include <filesystem>
#include <fmt/format.h>

namespace FashionDuel {
namespace {

std::filesystem::path ModulePath()
{
    std::error_code ec;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : executable.parent_path() / Play::kWindowModuleFile;
}

} // namespace

bool HasWindow()
{
    std::error_code ec;
    const auto path = ModulePath();
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err)
{
    if (!HasWindow())
        return Fail(
            err, "play",
            "this build has no window: install SDL2 (libsdl2-dev, libsdl2-ttf-dev, libstb-dev; scripts/setup.sh "
            "does) and build again");
    const auto path = ModulePath();
    // Kept loaded to the end: SDL's state outlives the run's return.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return Fail(err, "play",
                    fmt::format("cannot load the window: {} (SDL2 and SDL2_ttf are needed: libsdl2-2.0-0, "
                                "libsdl2-ttf-2.0-0; scripts/setup.sh installs them)",
                                dlerror()));
    auto entry = reinterpret_cast<Play::WindowEntry>(dlsym(module, Play::kWindowEntryName));
    if (!entry) return Fail(err, "play", fmt::format("{} has no {}: build it again", path.string(), Play::kWindowEntryName));
    return entry(&options, &out, &err);
}

} // namespace FashionDuel
