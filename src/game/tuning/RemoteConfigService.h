#pragma once

#include "game/tuning/RemoteConfigRecords.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"

#include <fmt/format.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Where the game's remote configs come from.
class IRemoteConfigProvider
{
public:
    virtual ~IRemoteConfigProvider() = default;
    virtual bool IsReady() = 0;
    /// The remote value of `key`, or `defaultValue` when there is none.
    virtual std::string GetString(std::string_view key, std::string_view defaultValue) = 0;
};

/// The GameAnalytics remote configs of this session.
class GARemoteConfigProvider final : public IRemoteConfigProvider
{
public:
    bool IsReady() override;
    std::string GetString(std::string_view key, std::string_view defaultValue) override;
};

/// Reads typed records and switches from one provider. A value that is absent, empty or
/// not JSON answers the default record; one that reads answers the default record with the
/// members it could read laid over it (see GameConfigDefaultSO::Read).
class RemoteConfigService
{
public:
    /// How long Initialize waits for the provider, in seconds of real time.
    static constexpr float MAX_WAIT_TIME = 3.0f;

    /// `levelExists` says which level template names a record may carry; by default the
    /// current application's content pack.
    explicit RemoteConfigService(std::unique_ptr<IRemoteConfigProvider> provider, LevelExists levelExists = {});

    /// Waits (a frame at a time) until the provider is ready or MAX_WAIT_TIME has passed,
    /// then calls `onCompleted`.
    Engine::Routine Initialize(std::function<void()> onCompleted);

    template <class T> T GetConfig(std::string_view key, const T& defaultModel);
    /// "true" or "false" in any letter case, blanks around allowed; anything else is `defaultValue`.
    bool GetBool(std::string_view key, bool defaultValue);

private:
    /// The parsed text of `key`, or a discarded value when there is none to read.
    nlohmann::json ReadJson(std::string_view key);
    static void Report(const std::vector<std::string>& problems);

    std::unique_ptr<IRemoteConfigProvider> _provider;
    LevelExists levelExists_;
};

template <class T> T RemoteConfigService::GetConfig(std::string_view key, const T& defaultModel)
{
    const nlohmann::json json = ReadJson(key);
    if (json.is_discarded()) return defaultModel;
    std::vector<std::string> problems;
    T read = defaultModel.Read(json, key, levelExists_, problems);
    Engine::Debug::LogFormat("{} FromJson done", T::kTypeName);
    Report(problems);
    return read;
}
