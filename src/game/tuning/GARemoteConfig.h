#pragma once

#include "platform/engine/Component.h"

#include <string>
#include <string_view>

/// A diagnostic: once the GameAnalytics remote configs are ready it logs the first level of
/// the raw "GameConfig" value and the value itself, whatever the value is. Persistent.
class GARemoteConfig : public Engine::Component
{
public:
    /// The first level name of a "GameConfig" text read as a bare game record; empty when
    /// the text is not such a record (the SDK's own default "3" is not).
    static std::string FirstLevel(std::string_view text);

protected:
    void Awake() override;
    void Start() override;

private:
    Engine::Routine LogWhenReady();
};
