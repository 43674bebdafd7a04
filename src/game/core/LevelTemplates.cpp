/*
 * Turns a level's content record into an inactive object tree and hands out that same prototype on
 * later requests. Load looks in a cache kept in the application's context; on a miss, Build
 * creates a hidden root that outlives scene loads, and Fill adds the animator, base models, outfit
 * options and level record. Garment lists are checked for length and grade letters on the way. A
 * content error destroys the partial tree, and Load turns it into a log entry, a noted problem and
 * a null result.
 */
#include "game/core/LevelTemplates.h"

#include "game/core/PlayerProperties.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Application.h"

#include <map>

namespace {
struct TemplateCache
{
    // The transparent comparator lets Load search by string_view without building a string. An
    // entry can outlast its object, so its Ref has to be tested before use.
    std::map<std::string, Engine::Ref<Engine::GameObject>, std::less<>> prototypes;
};

// Position c names the option built from entry c of the record's "options" list.
const char* const kOptionNames[3] = {"OptionA", "OptionB", "OptionC"};
constexpr const char* kContestantController = "Contestant";

/// The grade is the last letter of a garment's name; grading counts nothing for any other.
constexpr std::string_view kGrades = "abcg";

std::string GarmentName(const Engine::ContentReader& r)
{
    // The empty test must come first, because back() on an empty string is undefined. "skirt_b"
    // passes; "skirt_d" fails.
    auto name = r.As<std::string>();
    if (name.empty() || kGrades.find(name.back()) == std::string_view::npos)
        r.Fail(fmt::format("expected a garment name ending in its grade letter (a, b, c or g), found \"{}\"", name));
    return name;
}

/// Exactly `count` garments, each named with its grade.
std::vector<std::string> Garments(const Engine::ContentReader& list, std::size_t count)
{
    // Order is kept, so element k is the garment for slot k. A short list is refused as a whole,
    // since a missing entry would shift every later garment to the wrong slot.
    const auto elements = list.Elements();
    if (elements.size() != count)
        list.Fail(fmt::format("expected {} garments, one per slot, found {}", count, elements.size()));
    std::vector<std::string> out;
    for (auto& element : elements) out.push_back(GarmentName(element));
    return out;
}

/// The contestants' state machine is the content pack's "Animators/Contestant".
void UseContestantController(Engine::Animator& animator)
{
    // Throwing a ContentError sends a missing controller down the same path as a malformed record:
    // Build cleans up and Load returns null.
    if (!animator.SetController(kContestantController))
        throw Engine::ContentError(fmt::format("Animators/{}: the contestants' animator did not load", kContestantController));
}

Engine::GameObject* Fill(Engine::GameObject& root, std::string_view name);

// The root is switched off before anything is added, so the prototype's components do not wake
// while Fill is still working on them.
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
        // Cleanup covers every exception type, but Load handles only ContentError; others travel
        // on to its caller.
        throw;
    }
}

Engine::GameObject* Fill(Engine::GameObject& root, std::string_view name)
{
    auto& content = Engine::Application::Current().Content();
    const auto level = Engine::ContentReader::Of(content, "Levels/" + std::string(name));
    const auto basesDoc = Engine::ContentReader::Of(content, "Models/Bases");

    auto& world = Engine::CurrentWorld();
    auto& props = root.AddComponent<PlayerProperties>();

    Engine::GameObject& model = world.Create("Model", &root);
    auto& animator = model.AddComponent<Engine::Animator>();
    UseContestantController(animator);
    props.playerAnimator = &animator;

    Engine::GameObject& bases = world.Create("Bases", &root);
    const auto baseList = basesDoc.Elements("bases");
    if (baseList.size() != PlayerProperties::kBaseCount)
        basesDoc.Field("bases").Fail(
            fmt::format("expected {} base models, found {}", PlayerProperties::kBaseCount, baseList.size()));
    for (auto& entry : baseList) {
        Engine::GameObject& base = world.Create(entry.Required<std::string>("name"), &bases);
        // A base hides as a whole and its default garments stay active beneath it, so showing the
        // base shows it dressed.
        base.SetActive(false);
        for (auto& g : Garments(entry.Field("garments"), PlayerProperties::kSlots)) world.Create(g, &base);
        props.bases.emplace_back(&base);
    }

    Engine::GameObject& choices = world.Create("Choices", &root);
    const auto optionList = level.Elements("options");
    if (optionList.size() != 3)
        level.Field("options").Fail(fmt::format("expected 3 options, found {}", optionList.size()));
    std::vector<std::vector<std::string>> options;
    for (std::size_t c = 0; c < optionList.size(); ++c) {
        options.push_back(Garments(optionList[c], PlayerProperties::kSlots));
        Engine::GameObject& option = world.Create(kOptionNames[c], &choices);
        // The reverse of the bases: the option stays active and each garment is hidden, so
        // garments from different options can be worn together.
        for (auto& g : options[c]) world.Create(g, &option).SetActive(false);
        props.level.Choice.emplace_back(&option);
    }
    props.uiRenders.lvlName = std::string(name);
    // Button image names derive from garment names: "skirt_a" in slot 1 of the first option gives
    // optionA[1] = "btn_skirt_a".
    for (int slot = 0; slot < PlayerProperties::kSlots; ++slot) {
        props.uiRenders.optionA.push_back("btn_" + options[0][static_cast<std::size_t>(slot)]);
        props.uiRenders.optionB.push_back("btn_" + options[1][static_cast<std::size_t>(slot)]);
        props.uiRenders.optionC.push_back("btn_" + options[2][static_cast<std::size_t>(slot)]);
    }

    props.level.name = level.Required<std::string>("title");
    props.level.levelIcon = level.Optional<std::string>("levelIcon", {});
    // The index picks one of the scene's backdrops; any other leaves the level without its sky.
    const auto backdrops = Engine::ContentReader::Of(content, "Gameplay/Backdrops");
    const auto backdropCount = backdrops.Elements("levelBgSetting").size();
    const auto bgSettingIndex = level.Field("bgSettingIndex");
    props.level.bgSettingIndex = bgSettingIndex.As<int>();
    if (props.level.bgSettingIndex < 0 || static_cast<std::size_t>(props.level.bgSettingIndex) >= backdropCount)
        bgSettingIndex.Fail(fmt::format("expected the index of one of the {} backdrops of {} (from 0), found {}",
                                        backdropCount, backdrops.File(), props.level.bgSettingIndex));
    props.level.accessory = level.Required<bool>("accessory");
    const auto item = level.Optional<std::string>("spacialItem", "none");
    // A record without an item goes through the same parser as "none". An unknown name must fail
    // before the result is dereferenced below.
    auto parsed = SpacialItemFromName(item);
    if (!parsed) level.Field("spacialItem").Fail(fmt::format("unknown item \"{}\"", item));
    props.level.spacialItem = *parsed;
    props.change_aiAnimatorController = level.Optional<bool>("change_aiAnimatorController", false);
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
    // A cached entry whose object has been destroyed counts as a miss; the prototype is built
    // again and replaces it.
    if (auto it = cache.prototypes.find(name); it != cache.prototypes.end() && it->second) return it->second.Get();
    try {
        Engine::GameObject* prototype = Build(name);
        // Reached only after a complete build, so a failure leaves no entry and the next request
        // for that name tries again.
        cache.prototypes[std::string(name)] = prototype;
        return prototype;
    } catch (const Engine::ContentError& e) {
        const std::string problem = fmt::format("Level template '{}' did not load: {}", name, e.what());
        Engine::Debug::LogError(problem);
        Engine::Application::Current().Content().NoteProblem(problem);
        return nullptr;
    }
}
