#pragma once

#include <filesystem>

namespace Sandbox {

/// Installs a sandbox for every partner SDK that has one into the current Application,
/// replacing whatever was installed. The app calls it at start-up; a test that needs to
/// steer a sandbox installs its own instance afterwards.
void InstallAll();
/// The same, with the device log kept in `dataDir`/device.log as on a device.
void InstallAll(const std::filesystem::path& dataDir);

} // namespace Sandbox
