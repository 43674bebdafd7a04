#pragma once

#include "platform/engine/Component.h"

#include <string>
#include <vector>

/// The concept-unlock panel shown after a won level. For now only what the gameplay UI
/// reads: the concepts on offer, by their revealed pictures. The filling bar and the
/// reveal come with the concept panel itself.
class NewConceptUnlock : public Engine::Component
{
public:
    /// The revealed picture of each concept; its length is the number of concepts offered.
    std::vector<std::string> newConceptRenders;
    std::vector<std::string> newConceptNames;

protected:
    void OnEnable() override;
};
