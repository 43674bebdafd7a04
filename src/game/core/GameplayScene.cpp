#include "game/core/GameplayScene.h"

#include "game/core/AiPlayerController.h"
#include "game/core/CameraManager.h"
#include "game/core/EventScene.h"
#include "game/core/GameManager.h"
#include "game/core/GateTrigger.h"
#include "game/core/LevelData.h"
#include "game/core/PlayerControler.h"
#include "game/core/SoundsManager.h"
#include "game/tuning/GadsmeManager.h"
#include "game/tuning/MyAdsManager.h"
#include "game/ui/BattleEndingUi.h"
#include "game/ui/GameplayUi.h"
#include "game/ui/SplashScene.h"
#include "game/ui/UiManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "platform/engine/VirtualCamera.h"

#include <memory>

namespace {

using Engine::GameObject;
using Engine::Vec3;
using nlohmann::json;

/// Reads designer values, naming the file and the field when one is missing or mistyped.
struct Reader
{
    const json& doc;
    std::string file;

    const json& At(const json& j, std::string_view path) const
    {
        const json* node = &j;
        std::size_t from = 0;
        while (from <= path.size()) {
            auto dot = path.find('.', from);
            auto key = path.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
            if (!node->is_object() || !node->contains(key))
                throw Engine::ContentError(fmt::format("{}: {}: missing", file, path));
            node = &(*node)[std::string(key)];
            if (dot == std::string_view::npos) break;
            from = dot + 1;
        }
        return *node;
    }
    template <class T>
    T Get(std::string_view path) const
    {
        try {
            return At(doc, path).get<T>();
        } catch (const json::type_error&) {
            throw Engine::ContentError(fmt::format("{}: {}: of the wrong type", file, path));
        }
    }
    Vec3 GetVec3(std::string_view path) const
    {
        auto v = Get<std::vector<float>>(path);
        if (v.size() != 3) throw Engine::ContentError(fmt::format("{}: {}: expected three numbers", file, path));
        return {v[0], v[1], v[2]};
    }
    Engine::AudioClip Clip(std::string_view path) const
    {
        return {Get<std::string>(std::string(path) + ".name"), Get<float>(std::string(path) + ".length")};
    }
};

Reader Open(std::string_view name)
{
    auto& content = Engine::Application::Current().Content();
    return {content.Load(name), content.PathOf(name).string()};
}

Engine::Color ColorFrom(const std::vector<float>& v)
{
    return {v.size() > 0 ? v[0] : 1, v.size() > 1 ? v[1] : 1, v.size() > 2 ? v[2] : 1, v.size() > 3 ? v[3] : 1};
}

Engine::FogMode FogModeFrom(const std::string& name)
{
    if (name == "Exponential") return Engine::FogMode::Exponential;
    if (name == "ExponentialSquared") return Engine::FogMode::ExponentialSquared;
    return Engine::FogMode::Linear;
}

GameObject& Make(std::string name, GameObject* parent = nullptr, Vec3 at = {}, bool active = true)
{
    GameObject& o = Engine::CreateGameObject(std::move(name), parent);
    o.localPosition = at;
    o.SetActive(active);
    return o;
}

Engine::Text& Label(std::string name, GameObject* parent, std::string text, bool active = true)
{
    auto& t = Make(std::move(name), parent, {}, active).AddComponent<Engine::Text>();
    t.text = std::move(text);
    return t;
}

/// A trigger volume across the player's lane at `z`.
GateTrigger& Trigger(std::string name, GameObject* parent, float x, float z)
{
    GameObject& o = Make(std::move(name), parent, {x, 1, z});
    auto& box = o.AddComponent<Engine::Collider>();
    box.isTrigger = true;
    box.size = {2, 2, 0.5f};
    return o.AddComponent<GateTrigger>();
}

Engine::VirtualCamera& Vcam(std::string name, GameObject* parent, const Reader& r, const std::string& key, bool active)
{
    GameObject& o = Make(std::move(name), parent, {}, active);
    auto& cam = o.AddComponent<Engine::VirtualCamera>();
    const std::string base = "cameras." + key;
    if (r.At(r.doc, base).contains("position")) o.localPosition = r.GetVec3(base + ".position");
    if (r.At(r.doc, base).contains("offset")) cam.followOffset = r.GetVec3(base + ".offset");
    cam.priority = r.Get<int>(base + ".priority");
    return cam;
}

/// One contestant with its name label, score bar, grading display, close-up camera,
/// dress effect and hand-held items.
template <class T>
T& Contestant(std::string name, float laneX, const Reader& r, LevelData& levelData, const std::vector<std::string>& itemNames)
{
    GameObject& root = Make(std::move(name), nullptr, {laneX, 0, r.Get<float>("catwalk.startZ")});
    root.AddComponent<Engine::Collider>().size = {0.8f, 1.8f, 0.8f};
    // Fields are bound before the controller wakes, as a scene file would have them.
    root.SetActive(false);
    auto& c = root.AddComponent<T>();
    c.levelsData = &levelData;
    c.playerMoveSpeed = r.GetVec3("playerMoveSpeed");
    c.hitSound = r.Clip("sounds.hitSound");
    c.playerParent = &Make("PlayerParent", &root);
    c.nameText = &Label("NameText", &root, "", false);
    GameObject& bar = Make("ScoreBar", &root, {0, 2.6f, 0}, false);
    c.scoreBaar = &bar;
    c.score_text = &Label("ScoreText", &bar, "0");
    c.scoreboardName = &Label("ScoreboardName", &bar, "");
    GameObject& expressions = Make("FinalGradingExpressions", &root, {0, 2.2f, 0}, false);
    c.finalGradingExpressions = &expressions;
    for (int i = 0; i < Controller::kSlots; ++i)
        c.expressionSprite.emplace_back(&Make("Expression" + std::to_string(i + 1), &expressions).AddComponent<Engine::Image>());
    GameObject& closeUp = Make("GradingCam", &root, {0, 1.6f, 2.5f}, false);
    auto& vcam = closeUp.AddComponent<Engine::VirtualCamera>();
    vcam.priority = 50;
    // The close-up frames the outfit, not the feet.
    vcam.lookAt = &Make("Chest", &root, {0, 1.3f, 0});
    c.gradingVirtualCam = &closeUp;
    auto& dressEffect = Make("ApplyDressEffect", &root).AddComponent<Engine::ParticleSystem>();
    // A burst when a garment goes on, not a sparkle for the whole level.
    dressEffect.looping = false;
    dressEffect.playOnAwake = false;
    c.applyDressEffect = &dressEffect;
    GameObject& hand = Make("HandItems", &root, {0.4f, 1.1f, 0});
    for (auto& item : itemNames) c.spacialItems.emplace_back(&Make("hand_" + item, &hand, {}, false));
    root.SetActive(true);
    return c;
}

} // namespace

void BuildGameplayScene(Engine::Scene&)
{
    const Reader layout = Open("Gameplay/Scene");
    const Reader backdrops = Open("Gameplay/Backdrops");
    const Reader names = Open("Gameplay/Names");
    const auto itemNames = layout.Get<std::vector<std::string>>("spacialItemNames");

    // Cameras.
    GameObject& mainCamObject = Make("Main Camera", nullptr, {0, 3, -6});
    mainCamObject.tag = "MainCamera";
    auto& mainCam = mainCamObject.AddComponent<Engine::Camera>();
    mainCamObject.AddComponent<Engine::CameraBrain>();

    // The persistent ad glue lives from the first scene that holds it.
    if (!MyAdsManager::InstanceIfAlive()) Make("MyAdsManager").AddComponent<MyAdsManager>();
    if (!Engine::FindFirst<GadsmeManager>(true)) Make("GadsmeManager").AddComponent<GadsmeManager>().mainCam = &mainCam;

    // Backdrops: geometry and particles stay hidden until a level shows them.
    GameObject& environment = Make("Environment");
    auto& levelData = Make("LevelData").AddComponent<LevelData>();
    const auto settings = backdrops.Get<std::vector<json>>("levelBgSetting");
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const Reader s{settings[i], fmt::format("{} levelBgSetting[{}]", backdrops.file, i)};
        EnvironmentSettings e;
        e.settingName = s.Get<std::string>("settingName");
        e.bgEnvironment = &Make(s.Get<std::string>("bgEnvironment"), &environment, {}, false);
        e.skybox = s.Get<std::string>("skybox");
        e.fogColor = ColorFrom(s.Get<std::vector<float>>("fogColor"));
        e.fogStartValue = s.Get<float>("fogStartValue");
        e.fogEndValue = s.Get<float>("fogEndValue");
        e.fogDensity = s.Get<float>("fogDensity");
        e._fogMode = FogModeFrom(s.Get<std::string>("fogMode"));
        if (!settings[i]["bgParticals"].is_null()) {
            GameObject& fx = Make(s.Get<std::string>("bgParticals"), &environment, {}, false);
            auto& ps = fx.AddComponent<Engine::ParticleSystem>();
            ps.looping = true;
            ps.playOnAwake = true;
            e.bgParticals = &ps;
        }
        levelData.levelBgSetting.push_back(std::move(e));
    }
    levelData.level.resize(layout.Get<std::vector<std::string>>("levelPrefabNames").size());

    // Sounds: the persistent manager keeps the first scene's sources.
    if (!SoundsManager::InstanceIfAlive()) {
        GameObject& soundsObject = Make("SoundsManager");
        soundsObject.AddComponent<Engine::AudioSource>();
        auto& music = Make("BgMusic", &soundsObject).AddComponent<Engine::AudioSource>();
        music.clip = layout.Clip("sounds.bgMusic");
        music.loop = true;
        auto& sounds = soundsObject.AddComponent<SoundsManager>();
        sounds.audiosource = soundsObject.GetComponent<Engine::AudioSource>();
        sounds.bgMusic = &music;
        sounds.winClip = layout.Clip("sounds.winClip");
        sounds.failClip = layout.Clip("sounds.failClip");
        sounds.battleEndClip = layout.Clip("sounds.battleEndClip");
    }

    // The level controller, bound before it wakes.
    GameObject& gmObject = Make("GameManager");
    gmObject.SetActive(false);
    auto& gm = gmObject.AddComponent<GameManager>();
    gm.mainCam = &mainCam;
    gm.testingLevel = layout.Get<bool>("testingLevel");
    gm.levelIndex = layout.Get<int>("levelIndex");
    gm.aiNames = names.Get<std::vector<std::string>>("aiNames");
    gm.levelPrefabNames = layout.Get<std::vector<std::string>>("levelPrefabNames");
    gm.gadsmeAds = &Make("GadsmeAds", nullptr, {}, false);
    gm.ConfettiParticals = &Make("ConfettiParticals", nullptr, {0, 3, layout.Get<float>("catwalk.fightZ")}, false);
    gm.ConfettiParticals->AddComponent<Engine::ParticleSystem>().playOnAwake = true;

    // Catwalk: gate sets and special-item pickups.
    GameObject& catwalk = Make("Catwalk");
    const auto gateZ = layout.Get<std::vector<float>>("catwalk.gateZ");
    const float playerX = layout.Get<float>("catwalk.playerLaneX");
    const float aiX = layout.Get<float>("catwalk.aiLaneX");
    gm.top = &Make("top", &catwalk, {0, 0, gateZ.size() > 0 ? gateZ[0] : 0}, false);
    gm.dress = &Make("dress", &catwalk, {0, 0, gateZ.size() > 0 ? gateZ[0] : 0}, false);
    gm.pyjama = &Make("pyjama", &catwalk, {0, 0, gateZ.size() > 1 ? gateZ[1] : 0}, false);
    gm.accessory = &Make("accessory", &catwalk, {0, 0, gateZ.size() > 1 ? gateZ[1] : 0}, false);
    for (std::size_t g = 2; g < gateZ.size(); ++g) Make(g == 2 ? "hair" : "shoes", &catwalk, {0, 0, gateZ[g]});
    GameObject& itemArea = Make("SpacialItemArea", &catwalk, {playerX, 0, layout.Get<float>("catwalk.spacialItemZ")});
    GameObject& pickups = Make("Pickups", &itemArea);
    for (auto& item : itemNames) gm.spacialItems.emplace_back(&Make(item, &pickups, {}, false));

    // The UI, with every panel and control the level flow shows and hides.
    GameObject& canvas = Make("Canvas");
    UiManager& ui = BuildGameplayUi(canvas);

    // Contestants.
    auto& player = Contestant<PlayerControler>("Player", playerX, layout, levelData, itemNames);
    auto& ai = Contestant<AiPlayerController>("AiPlayer", aiX, layout, levelData, itemNames);
    gm.player = &player;
    gm.aiPlayer1 = &ai;

    // Virtual cameras.
    GameObject& rig = Make("CameraManager");
    auto& cameras = rig.AddComponent<CameraManager>();
    cameras.startCam = &Vcam("StartCam", &rig, layout, "startCam", true);
    cameras.gamePlayCamera = &Vcam("GamePlayCamera", &rig, layout, "gamePlayCamera", false);
    cameras.gamePlayCamera->follow = &player.gameObject();
    cameras.gamePlayCamera->lookAt = &player.gameObject();
    cameras.afterGradingCam = &Vcam("AfterGradingCam", &rig, layout, "afterGradingCam", false);
    cameras.fightCamera = &Vcam("FightCamera", &rig, layout, "fightCamera", false);

    // Trigger volumes on the player's lane, bound to the flow.
    Engine::Ref<GameManager> gmRef(&gm);
    Engine::Ref<UiManager> uiRef(&ui);
    Trigger("AiSelectionTrigger", &catwalk, playerX, layout.Get<float>("catwalk.aiSelectionZ"))
        .onTriggerEnter.Subscribe([gmRef] {
            if (gmRef) gmRef->AiSelectionStart();
        });
    // Gates and offers open only on the walk, from tap to play to the end of the catwalk, not
    // when the player is moved past them otherwise (the fight, the ending).
    auto walkEnded = std::make_shared<bool>(false);
    GameManager::OnGameFinish().Subscribe(gm, [walkEnded] { *walkEnded = true; });
    auto walking = [gmRef, uiRef, walkEnded] { return gmRef && gmRef->isStarted && !*walkEnded && uiRef; };
    for (std::size_t g = 0; g < gateZ.size(); ++g) {
        const int gate = static_cast<int>(g) + 1;
        Trigger("Gate" + std::to_string(gate), &catwalk, playerX, gateZ[g]).onTriggerEnter.Subscribe([=] {
            if (walking()) uiRef->EnableSelectionPanel(gate);
        });
    }
    // The special-item offer: its volume lies inside the item area, which levels without an item hide.
    Trigger("SpacialItemTrigger", &itemArea, 0, 0).onTriggerEnter.Subscribe([=] {
        if (walking()) uiRef->ActivateSpacialItemPanel();
    });
    // The perfect-dress offer, once the last gate's panel has closed and before the end.
    const float endZ = layout.Get<float>("catwalk.endZ");
    const float perfectDressZ = gateZ.empty() ? endZ : gateZ.back() + (endZ - gateZ.back()) * 0.75f;
    Trigger("PerfectDressTrigger", &catwalk, playerX, perfectDressZ).onTriggerEnter.Subscribe([=] {
        if (walking()) uiRef->ActivatePerfectDressPanel();
    });
    Trigger("EndTrigger", &catwalk, playerX, endZ).onTriggerEnter.Subscribe([gmRef] {
        if (gmRef) gmRef->GameFinish();
    });

    BuildBattleEndingUi(canvas, ui);

    gmObject.SetActive(true);
}

void RegisterGameScenes(Engine::SceneManager& scenes)
{
    scenes.Register("Splash", BuildSplashScene);
    scenes.Register("Gameplay", BuildGameplayScene);
    scenes.Register("Event", BuildEventScene);
}
