// Any bytes as the `--remote` values file: loading never crashes, a refused file says why,
// and what each server of a loaded file would serve can be read.

#include "platform/engine/Application.h"
#include "platform/sandbox/SandboxRemoteValues.h"
#include "platform/sandbox/SandboxScenario.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The loader reads a file, as the command line gives it one.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("fd-fuzz-remote-" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Engine::Application app;
    app.Logger().SetEcho(false);
    std::string error;
    auto scenario = Sandbox::Scenario::Load({}, file, 1, error);
    if (!scenario) {
        if (error.empty()) {
            std::fprintf(stderr, "RemoteValues fuzz: a refused file gave no reason\n");
            std::abort();
        }
        return 0;
    }
    for (const char* server : {"Firebase", "GameAnalytics"}) {
        std::vector<std::string> problems;
        Sandbox::RemoteServerValues(scenario->Remote(server), server, problems);
    }
    return 0;
}
