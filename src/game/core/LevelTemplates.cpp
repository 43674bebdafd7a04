#include "game/core/LevelTemplates.h"

#include "game/core/PlayerProperties.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Application.h"

#include <map>

namespace {
struct TemplateCache
{
    std::map<std::string, Engine::Ref<Engine::GameObject>, std::less<>> prototypes;
};

const char* const kOptionNames[3] = {"OptionA", "OptionB", "OptionC"};
constexpr const char* kContestantController = "Contestant";

/// Reads a member, turning a missing or mistyped one into an error naming file and field.
template <class T>
T Field(const nlohmann::json& j, const std::string& file, const std::string& field)
{
    try {
        return j.at(field).get<T>();
    } catch (const nlohmann::json::exception&) {
        throw Engine::ContentError(fmt::format("{}: {}: missing or of the wrong type", file, field));
    }
}

/// The contestants' state machine is the content pack's "Animators/Contestant".
void UseContestantController(Engine::Animator& animator)
{
    if (!animator.SetController(kContestantController))
        throw Engine::ContentError(fmt::format("Animators/{}: the contestants' animator did not load", kContestantController));
}

Engine::GameObject* Fill(Engine::GameObject& root, std::string_view name);

Engine::GameObject* Build(std::string_view name)
{
    auto& world = Engine::CurrentWorld();
    Engine::GameObject& root = world.Create(std::string(name));
    root.SetActive(false);
    world.KeepAcrossScenes(root);
    try {
        return Fill(root, name);
    } catch (...) {
        // Nothing half-built stays behind.
        world.Destroy(&root);
        throw;
    }
}

Engine::GameObject* Fill(Engine::GameObject& root, std::string_view name)
{
    auto& content = Engine::Application::Current().Content();
    const std::string levelFile = "Levels/" + std::string(name);
    const nlohmann::json& level = content.Load(levelFile);
    const std::string levelPath = content.PathOf(levelFile).string();
    const nlohmann::json& basesDoc = content.Load("Models/Bases");
    const std::string basesPath = content.PathOf("Models/Bases").string();

    auto& world = Engine::CurrentWorld();
    auto& props = root.AddComponent<PlayerProperties>();

    Engine::GameObject& model = world.Create("Model", &root);
    auto& animator = model.AddComponent<Engine::Animator>();
    UseContestantController(animator);
    props.playerAnimator = &animator;

    Engine::GameObject& bases = world.Create("Bases", &root);
    const auto baseList = Field<std::vector<nlohmann::json>>(basesDoc, basesPath, "bases");
    if (baseList.size() != PlayerProperties::kBaseCount)
        throw Engine::ContentError(fmt::format("{}: bases: expected {} base models, found {}", basesPath,
                                               PlayerProperties::kBaseCount, baseList.size()));
    for (std::size_t i = 0; i < baseList.size(); ++i) {
        const std::string field = fmt::format("bases[{}]", i);
        Engine::GameObject& base = world.Create(Field<std::string>(baseList[i], basesPath, "name"), &bases);
        base.SetActive(false);
        const auto garments = Field<std::vector<std::string>>(baseList[i], basesPath, "garments");
        if (garments.size() != PlayerProperties::kSlots)
            throw Engine::ContentError(fmt::format("{}: {}.garments: expected 4 garments", basesPath, field));
        for (auto& g : garments) world.Create(g, &base);
        props.bases.emplace_back(&base);
    }

    Engine::GameObject& choices = world.Create("Choices", &root);
    const auto options = Field<std::vector<std::vector<std::string>>>(level, levelPath, "options");
    if (options.size() != 3)
        throw Engine::ContentError(fmt::format("{}: options: expected 3 options, found {}", levelPath, options.size()));
    for (std::size_t c = 0; c < options.size(); ++c) {
        if (options[c].size() != PlayerProperties::kSlots)
            throw Engine::ContentError(fmt::format("{}: options[{}]: expected 4 garments", levelPath, c));
        Engine::GameObject& option = world.Create(kOptionNames[c], &choices);
        for (auto& g : options[c]) world.Create(g, &option).SetActive(false);
        props.level.Choice.emplace_back(&option);
    }
    props.uiRenders.lvlName = std::string(name);
    for (int slot = 0; slot < PlayerProperties::kSlots; ++slot) {
        props.uiRenders.optionA.push_back("btn_" + options[0][static_cast<std::size_t>(slot)]);
        props.uiRenders.optionB.push_back("btn_" + options[1][static_cast<std::size_t>(slot)]);
        props.uiRenders.optionC.push_back("btn_" + options[2][static_cast<std::size_t>(slot)]);
    }

    props.level.name = Field<std::string>(level, levelPath, "title");
    props.level.levelIcon = level.value("levelIcon", std::string{});
    props.level.bgSettingIndex = Field<int>(level, levelPath, "bgSettingIndex");
    props.level.accessory = Field<bool>(level, levelPath, "accessory");
    const auto item = level.value("spacialItem", std::string("none"));
    auto parsed = SpacialItemFromName(item);
    if (!parsed) throw Engine::ContentError(fmt::format("{}: spacialItem: unknown item '{}'", levelPath, item));
    props.level.spacialItem = *parsed;
    props.change_aiAnimatorController = level.value("change_aiAnimatorController", false);
    return &root;
}
} // namespace

Engine::GameObject* LevelTemplates::Load(std::string_view name)
{
    if (name.empty()) {
        Engine::Debug::LogError("No level template named: the level list is empty");
        return nullptr;
    }
    auto& cache = Engine::Application::Current().Context<TemplateCache>();
    if (auto it = cache.prototypes.find(name); it != cache.prototypes.end() && it->second) return it->second.Get();
    try {
        Engine::GameObject* prototype = Build(name);
        cache.prototypes[std::string(name)] = prototype;
        return prototype;
    } catch (const Engine::ContentError& e) {
        Engine::Debug::LogError(fmt::format("Level template '{}' did not load: {}", name, e.what()));
        return nullptr;
    }
}
