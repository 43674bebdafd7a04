#pragma once

#include "monetization/consent/ConsentManager.h"
#include "monetization/sdk/SdkTestSupport.h"
#include "platform/engine/Button.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/UiHit.h"
#include "platform/sandbox/SandboxUmp.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ConsentTest {

using Monetization::Runtime::Consent::UMPResult;
using Monetization::Runtime::Consent::UMPStatus;

/// A process with the sandbox consent SDK (no latency jitter, so times are exact) and the
/// SDK's per-frame ticks; results are recorded with whether they came on the main thread.
struct ConsentApp : SdkTest::SdkApp
{
    std::shared_ptr<Sandbox::SandboxUmp> ump;
    std::vector<UMPResult> results;
    std::vector<bool> onMainThread;
    std::thread::id mainThread = std::this_thread::get_id();

    explicit ConsentApp(Sandbox::SandboxUmp::Options options = {})
    {
        options.latencyJitter = 0;
        ump = std::make_shared<Sandbox::SandboxUmp>(options);
        Partners::Install<Partners::IUmp>(ump);
    }

    void Start()
    {
        Monetization::Runtime::Consent::ConsentManager::InitializeAsync([this](UMPResult result) {
            results.push_back(std::move(result));
            onMainThread.push_back(std::this_thread::get_id() == mainThread);
        });
    }

    std::vector<UMPStatus> Statuses() const
    {
        std::vector<UMPStatus> out;
        for (const auto& r : results) out.push_back(r.Status);
        return out;
    }

    /// Taps the middle of a button of the form on screen, as a person would; false when
    /// there is no such form or the tap lands elsewhere.
    bool Tap(std::string_view buttonName)
    {
        auto* form = ump->VisibleForm();
        if (!form) return false;
        for (auto* button : form->GetComponentsInChildren<Engine::Button>()) {
            if (button->gameObject().name() != buttonName) continue;
            auto rect = button->gameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
            return Engine::UiHit::Tap({rect.x + rect.width / 2, rect.y + rect.height / 2}) == button;
        }
        return false;
    }

    bool WaitForForm(int maxFrames = 60 * 60)
    {
        return app.RunUntil([this] { return ump->VisibleForm() != nullptr; }, maxFrames);
    }
};

} // namespace ConsentTest
