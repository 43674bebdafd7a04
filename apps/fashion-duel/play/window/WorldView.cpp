/*
 * Paints the game world as 2D shapes: each frame it reads the live scene objects, projects their
 * positions through the main camera and draws flat figures for them. Draw is the entry point: it
 * sets view_ and realTime_, lets Gather sort objects into lists, then paints sky, scenery and
 * runway in that order. Upright things such as gates, contestants and pickups don't paint at once;
 * their methods push closures with a depth, which Draw sorts far to near and runs. Letters, labels
 * and pictures go into late_, run after everything else. These closures use the painter by
 * reference, and some use view_, so they must run before Draw returns.
 */
#include "play/window/WorldView.h"

#include "game/core/Controller.h"
#include "game/core/GameManager.h"
#include "game/core/LevelData.h"
#include "game/core/PlayerProperties.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Application.h"
#include "platform/engine/Image.h"
#include "platform/engine/Physics.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Text.h"
#include "play/window/Art.h"
#include "play/window/Painter.h"
#include "play/window/TextCache.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace FashionDuel::Play {

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec2;
using Engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;
/// World units per point of a world-space label's font size.
constexpr float kUnitsPerFontPoint = 0.018f;
/// Option cards show from this far ahead of the camera: nearer, they would cover the screen.
constexpr float kCardsFrom = 8;

/// A stable pseudo-random number in 0..1 for an integer, so that scenery and particles
/// look the same every frame without touching the game's generator.
float Noise(std::uint32_t n)
{
    // The mixing relies on unsigned wraparound, which is well defined, so callers may pass sums
    // and products that overflow.
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    // Keeps the low 24 bits and divides by 2^24. A float holds every 24-bit integer exactly, so
    // the result can reach 0 but stays below 1.
    return static_cast<float>(n & 0xffffffu) / static_cast<float>(0x1000000);
}

// 32-bit FNV-1a. The same name gives the same seed on every run, which keeps an environment's
// layout or a particle pattern fixed. The cast to unsigned char makes bytes above 127 hash alike
// whether char is signed or not.
std::uint32_t HashOf(std::string_view s)
{
    std::uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// substr cuts the count to what is there, so a string shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// A case-sensitive substring test with no regard for word boundaries: "bay" also matches inside a
// longer word.
bool ContainsWord(std::string_view s, std::string_view part)
{
    return s.find(part) != std::string_view::npos;
}

// Accepts "Gate" followed by one or more digits: "Gate12" passes, "Gate" and "Gate1b" do not.
// Gate() depends on this when it reads the number from the fifth character on.
bool IsGateName(std::string_view name)
{
    return StartsWith(name, "Gate") && name.size() > 4 &&
           std::all_of(name.begin() + 4, name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

/// Whether a subtree root is a UI element: it, or an ancestor, has a rect transform.
bool InUi(const GameObject& o)
{
    return o.GetComponentInParent<Engine::RectTransform>() != nullptr;
}

// Scales the number by 11 so that the side is drawn from a different noise value than other
// features seeded with the same number.
float SideOf(std::uint32_t n)
{
    return Noise(n * 11u) > 0.5f ? 1.0f : -1.0f;
}

} // namespace

// What one walk over the scene found, valid for a single Draw. The pointers are borrowed from the
// scene and own nothing.
struct WorldView::Gathered
{
    std::vector<Controller*> contestants;
    std::vector<GameObject*> gates;
    std::vector<GameObject*> pickups;
    std::vector<GameObject*> widgets;
    // Particle systems outside the environment are drawn at their world position; those under it
    // become an effect across the whole screen.
    std::vector<Engine::ParticleSystem*> bursts;
    std::vector<Engine::ParticleSystem*> weather;
    std::string environment;
    bool catwalk = false;
};

// Each value falls back to the one already in catwalk_ when its key is absent. Fields are assigned
// one by one, so if a later one throws, the earlier ones keep their loaded values and the rest
// stay at their defaults.
WorldView::WorldView(const Art& art, const Engine::ContentPack& content) : art_(art)
{
    if (!content.Exists("Gameplay/Scene")) return;
    try {
        const auto& scene = content.Load("Gameplay/Scene");
        const auto& c = scene.at("catwalk");
        catwalk_.width = c.value("width", catwalk_.width);
        catwalk_.startZ = c.value("startZ", catwalk_.startZ);
        catwalk_.endZ = c.value("endZ", catwalk_.endZ);
        catwalk_.fightZ = c.value("fightZ", catwalk_.fightZ);
        catwalk_.length = c.value("length", catwalk_.length);
    } catch (const std::exception&) {
        // The defaults draw a plausible catwalk; the game itself reports broken content.
    }
}

// Walks the tree depth first, parent before children, and files each object under every list it
// qualifies for. underEnvironment tells whether the object lies below a root named "Environment".
void WorldView::Gather(GameObject& o, Gathered& into, bool underEnvironment) const
{
    // Returning here drops the whole subtree, so children of an inactive or dying object are not
    // looked at, whatever their own flags say.
    if (!o.activeSelf() || o.IsDestroyQueued()) return;
    if (o.GetComponent<Engine::RectTransform>()) return; // the UI view draws it
    const std::string& name = o.name();
    // Only a root object counts; a nested object with this name does not switch on the runway and
    // the audience.
    if (o.parent() == nullptr && name == "Catwalk") into.catwalk = true;
    if (auto* c = o.GetComponent<Controller>(); c && c->isActiveAndEnabled()) into.contestants.push_back(c);
    if (IsGateName(name) && o.GetComponent<Engine::Collider>()) into.gates.push_back(&o);
    if (StartsWith(name, "item_")) into.pickups.push_back(&o);
    auto* text = o.GetComponent<Engine::Text>();
    auto* image = o.GetComponent<Engine::Image>();
    // RectTransform objects were turned away above, so a Text or Image that gets this far is a
    // label or picture placed in the world.
    if ((text && text->isActiveAndEnabled()) || (image && image->isActiveAndEnabled()))
        into.widgets.push_back(&o);
    if (auto* ps = o.GetComponent<Engine::ParticleSystem>(); ps && ps->isActiveAndEnabled() && ps->IsAlive())
        (underEnvironment ? into.weather : into.bursts).push_back(ps);
    // Matches direct children of the Environment root: for Environment/A/B, A qualifies and B does
    // not. If there are several, the last one visited gives the name that selects the scenery and
    // backdrop.
    if (underEnvironment && o.parent() && o.parent()->parent() == nullptr &&
        !o.GetComponent<Engine::ParticleSystem>())
        into.environment = name;
    // A contestant's model is drawn from its garments, not object by object.
    if (name == "PlayerParent") return;
    // The flag is computed for the children, so the Environment root itself is still handled as an
    // ordinary object.
    const bool environment = underEnvironment || (o.parent() == nullptr && name == "Environment");
    for (auto* child : o.children())
        Gather(*child, into, environment);
}

// Blends a colour toward the fog colour by distance from the camera. keep is the share of the
// original colour that survives. In linear mode with start 20 and end 100, a distance of 60 gives
// (100 - 60) / 80 = 0.5.
Color WorldView::Fog(Color c, float distance) const
{
    const auto& rs = Engine::RenderSettings::Get();
    if (!rs.fog) return c;
    float keep = 1;
    switch (rs.fogMode) {
    case Engine::FogMode::Linear:
        // An end that is not beyond the start would divide by zero or flip the sign, so that case
        // is drawn without fog.
        keep = rs.fogEndDistance > rs.fogStartDistance
                   ? (rs.fogEndDistance - distance) / (rs.fogEndDistance - rs.fogStartDistance)
                   : 1;
        break;
    case Engine::FogMode::Exponential:
        keep = std::exp(-rs.fogDensity * distance);
        break;
    case Engine::FogMode::ExponentialSquared: {
        const float d = rs.fogDensity * distance;
        keep = std::exp(-d * d);
        break;
    }
    }
    // The linear formula exceeds 1 before the start distance and drops below 0 past the end.
    keep = std::clamp(keep, 0.0f, 1.0f);
    Color fogged = Mix(rs.fogColor, c, keep);
    // Restores the shape's own alpha, so fog changes the hue of a translucent shape but not how
    // much shows through it.
    fogged.a = c.a;
    return fogged;
}

// Draws a flat polygon given in world space. Fog is worked out per corner, so a long surface
// shades along its length, but only as finely as its corners allow.
void WorldView::WorldPolygon(Painter& p, std::initializer_list<Vec3> corners, Color c) const
{
    std::vector<Vec3> view;
    view.reserve(corners.size());
    for (auto w : corners)
        view.push_back(view_->ToView(w));
    // Clipping has to come before projection, because a point at or behind the camera has no
    // usable screen position. Fewer than three corners left means nothing of the polygon is in
    // front.
    const auto clipped = Projection::ClipNear(view);
    if (clipped.size() < 3) return;
    // Cutting a convex polygon with one plane adds at most one corner, so the four-cornered shapes
    // drawn here need at most five places. The std::min below keeps larger input inside the
    // arrays.
    Vec2 points[16];
    Color colors[16];
    const std::size_t n = std::min(clipped.size(), std::size(points));
    for (std::size_t i = 0; i < n; ++i) {
        points[i] = view_->ViewToScreen(clipped[i]);
        const Vec3 v = clipped[i];
        colors[i] = Fog(c, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    p.Polygon(points, colors, n);
}

// Fills the screen with sky above the horizon and ground below it. The horizon follows the
// camera's pitch, so the backdrop stays in line with the projected runway.
void WorldView::Sky(Painter& p, const BackdropLook& look) const
{
    const Vec2 screen = p.viewport().screen;
    const Engine::Camera* cam = Engine::Camera::main();
    const auto& rs = Engine::RenderSettings::Get();
    // The horizon: where a far point straight ahead at eye height lands.
    Vec3 flat{view_->forward().x, 0, view_->forward().z};
    // Length of the viewing direction once flattened to the ground. It nears zero when the camera
    // looks straight up or down, and dividing by it would then blow up.
    const float len = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    float horizon = screen.y * 0.5f;
    if (len > 1e-3f) {
        const Vec3 far = view_->position() + flat * (10000.0f / len);
        const Vec3 v = view_->ToView(far);
        // If the far point can't be projected, the horizon goes to the bottom edge when looking
        // up, leaving all sky, and to the top edge when looking down.
        horizon =
            v.z > Projection::kNear ? view_->ViewToScreen(v).y : (view_->forward().y > 0 ? screen.y : 0);
    } else {
        // Looking straight up or down, the horizon is put well off the screen. The clamp below
        // turns that into full height (all sky) or 0 (all ground).
        horizon = view_->forward().y > 0 ? screen.y * 2 : -screen.y;
    }
    // Haze is the colour both sky and ground fade to at the horizon. Using the fog colour when fog
    // is on lets distant fogged objects melt into the backdrop.
    const Color haze = rs.fog ? rs.fogColor : Mix(look.sky, Engine::Color{1, 1, 1, 1}, 0.35f);
    const float h = std::clamp(horizon, 0.0f, screen.y);
    // A camera that clears to a solid colour gets that colour as its sky; the ground below the
    // horizon is still painted.
    if (cam && cam->clearFlags == Engine::CameraClearFlags::SolidColor) {
        Color bg = cam->backgroundColor;
        bg.a = 1;
        p.Rect({0, 0, screen.x, h}, bg);
    } else if (h > 0) {
        const Color top = Shade(look.sky, 0.8f);
        // The sky is two stacked gradients meeting in the plain sky colour. With a horizon at 1000
        // pixels, the upper one covers 650 and the lower one, fading to haze, covers 350.
        const float mid = h * 0.65f;
        p.Gradient({0, 0, screen.x, mid}, top, look.sky);
        p.Gradient({0, mid, screen.x, h - mid}, look.sky, Mix(look.sky, haze, 0.75f));
    }
    if (h < screen.y) {
        const Color ground = Shade(Mix(look.floor, look.sky, 0.25f), 0.55f);
        p.Gradient({0, h, screen.x, screen.y - h}, Mix(ground, haze, 0.8f), ground);
    }
}

// Lines both sides of the runway with simple flat figures suited to the environment. It only
// queues them in out; Draw sorts and paints them before the runway, so the runway lies over their
// feet.
void WorldView::Scenery(Painter& p, const std::string& environment, const BackdropLook& look,
                        std::vector<Depth>& out) const
{
    enum class Kind
    {
        Building,
        Pine,
        Column,
        Blossom,
        Dune,
        Lamp
    };
    // The first matching branch wins, so a name containing both "city" and "snow" gets buildings.
    // A name that matches nothing gets lamps.
    Kind kind = Kind::Lamp;
    if (ContainsWord(environment, "boulevard") || ContainsWord(environment, "city"))
        kind = Kind::Building;
    else if (ContainsWord(environment, "pine") || ContainsWord(environment, "snow"))
        kind = Kind::Pine;
    else if (ContainsWord(environment, "ballroom") || ContainsWord(environment, "crystal"))
        kind = Kind::Column;
    else if (ContainsWord(environment, "blossom") || ContainsWord(environment, "bay"))
        kind = Kind::Blossom;
    else if (ContainsWord(environment, "desert") || ContainsWord(environment, "dune"))
        kind = Kind::Dune;
    // Seeding from the name gives each environment its own arrangement, identical in every frame.
    const std::uint32_t seed = HashOf(environment);
    const float halfWidth = catwalk_.width / 2;
    // Even indices go left and odd ones right, so i / 2 is the row and there are 22 rows. Rows are
    // 7.5 units apart with a jitter below 3, so neighbouring rows on a side can't swap places.
    for (int i = 0; i < 44; ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const float z = catwalk_.startZ - 12 + static_cast<float>(i / 2) * 7.5f + Noise(seed + i * 7u) * 3;
        // Places figures 7 to 16 units outside the runway's edge.
        const float x = side * (halfWidth + 7 + Noise(seed + i * 13u) * 9);
        const float size = 0.7f + Noise(seed + i * 31u) * 0.6f;
        const Vec3 base{x, 0, z};
        const Vec3 v = view_->ToView(base);
        // Very near figures would be scaled up enormously, and those behind the camera can't be
        // projected.
        if (v.z < 1) continue;
        const Vec2 at = view_->ViewToScreen(v);
        const float s = view_->PixelsPerUnit(v.z);
        // The margin is 20 world units in pixels at this depth. The widest figure, a dune, reaches
        // at most 11.5 units from its middle, so nothing is dropped while part of it still shows
        // at the sides.
        if (at.x < -20 * s || at.x > p.viewport().screen.x + 20 * s) continue;
        const float distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const std::uint32_t n = seed + static_cast<std::uint32_t>(i);
        // The loop's values are captured by copy because the closure runs after the loop has
        // ended. The painter is held by reference and must outlive the list.
        out.push_back(
            {v.z, [this, &p, kind, at, s, distance, size, look, n] {
                 auto fog = [&](Color c) { return Fog(c, distance); };
                 // Offsets are in world units with y pointing up; screen y points down, hence the
                 // minus.
                 auto up = [&](float dx, float dy) { return Vec2{at.x + dx * s, at.y - dy * s}; };
                 switch (kind) {
                 case Kind::Building: {
                     const float w = 5 * size, h = 7 + 12 * size;
                     const Color wall =
                         fog(Shade(Mix(look.sky, Hex(0x2a2540), 0.7f), 0.8f + 0.3f * Noise(n)));
                     p.Rect({at.x - w / 2 * s, at.y - h * s, w * s, h * s}, wall);
                     const Color lit = fog(WithAlpha(look.accent, 0.9f));
                     // Windows sit on a grid of three columns, 2.2 units per row. At size 1 the
                     // height is 19, so the limit is 8 and rows 1 to 7 are drawn. The noise
                     // threshold lights roughly 55 in 100, and the same ones each frame.
                     for (int row = 1; row < static_cast<int>(h / 2.2f); ++row)
                         for (int col = 0; col < 3; ++col)
                             if (Noise(n * 97u + static_cast<std::uint32_t>(row * 5 + col)) > 0.45f)
                                 p.Rect({at.x + (-w / 2 + 0.8f + static_cast<float>(col) * w / 3) * s,
                                         at.y - (static_cast<float>(row) * 2.2f) * s, 0.8f * s, 1.0f * s},
                                        lit);
                     break;
                 }
                 case Kind::Pine: {
                     const float h = 6 + 5 * size;
                     p.Rect({at.x - 0.3f * s, at.y - 1.2f * s, 0.6f * s, 1.2f * s}, fog(Hex(0x5a3a22)));
                     p.Triangle(up(-2.2f * size, 1), up(2.2f * size, 1), up(0, h), fog(Hex(0x1f5b3a)));
                     // The white tip starts at 60% of the height and ends slightly above the green
                     // triangle, so it covers the point completely.
                     p.Triangle(up(-1.2f * size, h * 0.6f), up(1.2f * size, h * 0.6f), up(0, h + 0.4f),
                                fog(Hex(0xf4f8fc)));
                     break;
                 }
                 case Kind::Column: {
                     const float h = 14;
                     p.Rect({at.x - 0.6f * s, at.y - h * s, 1.2f * s, h * s}, fog(Shade(look.floor, 0.92f)));
                     p.Rect({at.x - 0.9f * s, at.y - h * s, 1.8f * s, 0.6f * s}, fog(look.accent));
                     p.Circle(up(SideOf(n) * 3, 9 + size), 0.9f * s, fog(WithAlpha(look.accent, 0.85f)));
                     break;
                 }
                 case Kind::Blossom: {
                     p.Rect({at.x - 0.35f * s, at.y - 3 * s, 0.7f * s, 3 * s}, fog(Hex(0x6b4226)));
                     p.Circle(up(0, 4 + size), (2 + size) * s, fog(Hex(0xf7a8c4)));
                     p.Circle(up(-1.2f, 3.4f + size), (1.4f + size * 0.5f) * s, fog(Hex(0xff8fab)));
                     break;
                 }
                 case Kind::Dune: {
                     p.Pie(at, (5 + 5 * size) * s, -90, 90, fog(Shade(look.floor, 0.9f + 0.15f * Noise(n))));
                     // Roughly four dunes in ten also get the green upright with its side stub.
                     if (Noise(n * 3u) > 0.6f) {
                         p.Rect({at.x - 0.3f * s, at.y - 3 * s, 0.6f * s, 3 * s}, fog(Hex(0x3f7a3a)));
                         p.Rect({at.x - 1 * s, at.y - 2.2f * s, 0.7f * s, 0.3f * s}, fog(Hex(0x3f7a3a)));
                     }
                     break;
                 }
                 case Kind::Lamp: {
                     p.Rect({at.x - 0.12f * s, at.y - 5 * s, 0.24f * s, 5 * s}, fog(Hex(0x44414f)));
                     p.Circle(up(0, 5.2f), 0.45f * s, fog(look.accent));
                     break;
                 }
                 }
             }});
    }
}

// Paints the runway at once instead of queueing it, since everything that stands on it comes later
// in Draw. It is cut into 6-unit slabs because fog is computed only at corners; one long polygon
// would shade too coarsely.
void WorldView::Runway(Painter& p, const BackdropLook& look) const
{
    const float hw = catwalk_.width / 2;
    const float from = catwalk_.startZ - 10, to = catwalk_.length + 4;
    const float step = 6;
    int index = 0;
    for (float z = from; z < to; z += step, ++index) {
        // Shortens the last slab so that it ends exactly at the far end.
        const float z1 = std::min(to, z + step);
        WorldPolygon(p, {{-hw, -0.5f, z}, {-hw, 0, z}, {-hw, 0, z1}, {-hw, -0.5f, z1}},
                     Shade(look.floor, 0.55f));
        WorldPolygon(p, {{hw, 0, z}, {hw, -0.5f, z}, {hw, -0.5f, z1}, {hw, 0, z1}}, Shade(look.floor, 0.55f));
        WorldPolygon(p, {{-hw, 0, z}, {hw, 0, z}, {hw, 0, z1}, {-hw, 0, z1}},
                     index % 2 == 0 ? look.floor : Shade(look.floor, 0.92f));
    }
    // A centre stripe that leads the eye down the runway.
    WorldPolygon(p,
                 {{-0.08f, 0.001f, from}, {0.08f, 0.001f, from}, {0.08f, 0.001f, to}, {-0.08f, 0.001f, to}},
                 Mix(look.floor, look.accent, 0.5f));
    // Edge lights, brighter where the show goes on.
    const Color light = Mix(look.accent, Engine::Color{1, 1, 1, 1}, 0.35f);
    for (float z = from; z < to; z += 3) {
        // Brightness swings between 0.2 and 1. Subtracting z in the phase makes the wave run away
        // from the start, at 3 / 0.35, or about 8.6 units per second.
        const float pulse = 0.6f + 0.4f * std::sin(static_cast<float>(realTime_) * 3 - z * 0.35f);
        for (float x : {-hw + 0.2f, hw - 0.2f})
            WorldPolygon(p,
                         {{x - 0.12f, 0.002f, z},
                          {x + 0.12f, 0.002f, z},
                          {x + 0.12f, 0.002f, z + 0.5f},
                          {x - 0.12f, 0.002f, z + 0.5f}},
                         Mix(look.floor, light, pulse));
    }
    // The stage at the end, where the fight and the dance happen.
    const Vec3 centre{0, 0.01f, catwalk_.fightZ + 2};
    // Draws an accent disc and then a slightly smaller floor-coloured one over it, leaving a ring
    // 0.4 units wide. The discs are projected here rather than through WorldPolygon, whose arrays
    // hold 16 points, too few for 24 corners. Each disc takes one fog value, from its centre.
    for (float radius : {4.2f, 3.8f}) {
        std::vector<Vec3> view;
        for (int i = 0; i < 24; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 24;
            view.push_back(view_->ToView(
                centre + Vec3{radius * std::cos(a), radius == 4.2f ? 0 : 0.005f, radius * std::sin(a)}));
        }
        const auto clipped = Projection::ClipNear(view);
        if (clipped.size() < 3) continue;
        std::vector<Vec2> points;
        for (auto v : clipped)
            points.push_back(view_->ViewToScreen(v));
        p.Polygon(points.data(), points.size(),
                  Fog(radius == 4.2f ? look.accent : Shade(look.floor, 1.08f), view_->DistanceTo(centre)));
    }
}

// Queues two rows of spectators, one along each side. Draw adds them to the same list as gates and
// contestants, so they overlap correctly by depth.
void WorldView::Audience(Painter& p, std::vector<Depth>& out) const
{
    static constexpr Color kShirts[] = {Hex(0xff6f91), Hex(0x845ec2), Hex(0x00c9a7), Hex(0xffc75f),
                                        Hex(0x4d8af0), Hex(0xf9a03f), Hex(0xf7f7f5), Hex(0x2e3140)};
    static constexpr Color kSkins[] = {Hex(0xf1c27d), Hex(0xc68642), Hex(0x8d5524), Hex(0xffdbac),
                                       Hex(0xe0ac69)};
    const float hw = catwalk_.width / 2;
    const auto* gm = GameManager::Instance();
    const bool cheering = gm && gm->isStarted;
    int i = 0;
    for (float z = catwalk_.startZ - 4; z < catwalk_.endZ + 2; z += 2.6f) {
        for (float side : {-1.0f, 1.0f}) {
            // The counter advances before the visibility checks, so a spectator keeps the same
            // number, and with it place, clothes and timing, when others go out of view.
            const std::uint32_t n = static_cast<std::uint32_t>(++i);
            // Spectators stand at the foot of the runway's side walls, half a unit below its
            // surface.
            const Vec3 base{side * (hw + 1.3f + Noise(n) * 0.6f), -0.5f, z + Noise(n * 5u)};
            const Vec3 v = view_->ToView(base);
            if (v.z < 0.5f) continue;
            const Vec2 at = view_->ViewToScreen(v);
            const float s = view_->PixelsPerUnit(v.z);
            if (at.x < -s || at.x > p.viewport().screen.x + s) continue;
            const float distance = view_->DistanceTo(base);
            // The absolute value turns the sine into a bounce from 0 to 0.12 units. The noise
            // shifts each phase so the crowd doesn't jump in step.
            const float bob =
                cheering ? std::abs(std::sin(static_cast<float>(realTime_) * 6 + Noise(n * 3u) * 6)) * 0.12f
                         : 0;
            // The indices step at different rates: number 7 gets shirt 7 and skin 7 / 3 = 2. A
            // given pairing comes round again after 120 spectators.
            const Color shirt = kShirts[n % std::size(kShirts)];
            const Color skin = kSkins[(n / 3) % std::size(kSkins)];
            // Each spectator has a private 7-second loop and flashes in its first 0.08 seconds.
            // With an offset of 3.5, the flashes come at 3.5 s, 10.5 s and so on.
            const double flashAt = std::fmod(realTime_ + Noise(n * 17u) * 7.0, 7.0);
            const bool flash = cheering && flashAt < 0.08;
            out.push_back({v.z, [this, &p, at, s, distance, bob, shirt, skin, flash] {
                               const float y = at.y - bob * s;
                               p.RoundRect({at.x - 0.3f * s, y - 1.25f * s, 0.6f * s, 0.75f * s}, 0.2f * s,
                                           Fog(shirt, distance));
                               p.Circle({at.x, y - 1.45f * s}, 0.17f * s, Fog(skin, distance));
                               if (flash)
                                   p.Star({at.x + 0.25f * s, y - 1.5f * s}, 0.45f * s, Hex(0xffffff, 0.95f));
                           }});
        }
    }
}

// Queues one gate: two posts, a beam and up to three cards showing what can be chosen there. The
// garment names are copied now, so the closure doesn't go back to the level data.
void WorldView::Gate(Painter& p, TextCache& text, GameObject& gate, const BackdropLook& look,
                     std::vector<Depth>& out) const
{
    // Only the gate's z is taken from the object; its width comes from the runway and its height
    // is fixed.
    const float z = gate.position().z;
    const float hw = catwalk_.width / 2 + 0.2f;
    const Vec3 mid{0, 2.2f, z};
    const Vec3 v = view_->ToView(mid);
    if (v.z < 0.3f) return;
    // Gate numbers start at 1 and child indices at 0, so Gate3 shows child 2 of each choice. The
    // check for number >= 1 below keeps Gate0 from turning -1 into a huge unsigned index.
    const int number = std::atoi(gate.name().c_str() + 4);
    const auto* gm = GameManager::Instance();
    const Controller* player = gm ? gm->player.Get() : nullptr;
    // The player must be half a unit beyond the gate before it darkens, so it does not change at
    // the moment of contact.
    const bool passed = player && player->gameObject().position().z > z + 0.5f;
    // Without a player or a level the list stays empty and the gate is drawn without cards. Null
    // choices and missing children are skipped, and the remaining options close up to the left.
    std::vector<std::string> options;
    if (player && player->lvl_Player && number >= 1)
        for (auto& choice : player->lvl_Player->level.Choice)
            if (choice)
                if (auto* garment = choice->GetChild(static_cast<std::size_t>(number - 1)))
                    options.push_back(garment->name());
    // The cards of a gate the camera is about to pass through would cover the screen.
    const bool cards = v.z > kCardsFrom;
    out.push_back(
        {v.z, [this, &p, &text, z, hw, look, passed, options, cards, depth = v.z] {
             // A gate already passed is drawn darker; everything stays opaque (cheap to fill).
             const Color frame = Shade(look.accent, passed ? 0.6f : 1.0f);
             const Color dark = Shade(look.accent, passed ? 0.4f : 0.6f);
             WorldPolygon(p, {{-hw - 0.35f, 0, z}, {-hw, 0, z}, {-hw, 4.6f, z}, {-hw - 0.35f, 4.6f, z}},
                          dark);
             WorldPolygon(p, {{hw, 0, z}, {hw + 0.35f, 0, z}, {hw + 0.35f, 4.6f, z}, {hw, 4.6f, z}}, dark);
             WorldPolygon(p,
                          {{-hw - 0.35f, 4.2f, z},
                           {hw + 0.35f, 4.2f, z},
                           {hw + 0.35f, 4.75f, z},
                           {-hw - 0.35f, 4.75f, z}},
                          frame);
             if (!cards) return;
             static const char* const kLetters[] = {"A", "B", "C"};
             for (std::size_t k = 0; k < options.size() && k < 3; ++k) {
                 // Card centres fall at -1.95, 0 and 1.95. Cards are 1.6 wide, which leaves gaps
                 // of 0.35. A lone option therefore sits in the left place, not the middle.
                 const float cx = (static_cast<float>(k) - 1) * 1.95f;
                 // Sets the cards slightly off the gate's plane, toward the start of the runway.
                 const float front = z - 0.02f;
                 const Vec3 topLeft{cx - 0.8f, 4.0f, front}, bottomRight{cx + 0.8f, 2.3f, front};
                 WorldPolygon(p,
                              {topLeft,
                               {bottomRight.x, topLeft.y, front},
                               bottomRight,
                               {topLeft.x, bottomRight.y, front}},
                              Shade(Hex(0xfff7fb), passed ? 0.7f : 1.0f));
                 // The card's background is already painted; garment and letter are left out if a
                 // corner can't be projected or the card is under 10 pixels wide.
                 const auto a = view_->ToScreen(topLeft);
                 const auto b = view_->ToScreen(bottomRight);
                 if (!a || !b || b->x - a->x < 10) continue;
                 const Engine::Rect card{a->x, a->y, b->x - a->x, b->y - a->y};
                 // The garment takes the lower 88% of the card and leaves the top strip for the
                 // letter.
                 art_.Garment(p, art_.looks().Garment(options[k]),
                              {card.x, card.y + card.height * 0.12f, card.width, card.height * 0.88f}, 1);
                 // Letters go over the whole scene, so only the nearest gate's cards get them.
                 if (card.width > 24 && depth <= nearestCards_)
                     late_.push_back([&p, &text, card, k] {
                         // Runs in the late pass from the copied screen rectangle. It is queued
                         // while the depth-sorted list is being drawn, so that list must be
                         // finished before late_ is run. nearestCards_ must also be set before
                         // then.
                         text.Draw(p, kLetters[k], {card.x, card.y, card.width * 0.3f, card.height * 0.25f},
                                   card.height * 0.18f, Hex(0xff4f9a), {Face::Bold});
                     });
             }
         }});
}

namespace {
/// What the contestant's animator is doing, as a pose to draw.
struct Pose
{
    float walk = 0; // walk cycle, radians; 0 when standing
    bool walking = false;
    float lean = 0; // degrees, positive leans back
    float lift = 0; // a dance's hop, world units
    // Fractions from 0 to 1: armForward moves the pushing hand out, armUp raises both hands.
    float armForward = 0, armUp = 0;
};

// Maps the animator's state name and clip progress to a pose. Tests run in order and the first
// match wins; without an animator the figure stands still.
Pose PoseOf(const Engine::Animator* animator, double realTime)
{
    Pose pose;
    if (!animator) return pose;
    const std::string& state = animator->currentState();
    const float t = animator->normalizedTime();
    if (ContainsWord(state, "Walk")) {
        pose.walking = true;
        // One pass through the clip is one full walk cycle of two steps.
        pose.walk = t * 2 * kPi;
    } else if (state == "Push") {
        // The arm is fully out at t = 0.3125 and back at t = 0.625. The clamp holds it there for
        // the rest of the clip instead of pushing again.
        pose.armForward = std::sin(std::clamp(t * 1.6f, 0.0f, 1.0f) * kPi);
    } else if (ContainsWord(state, "Hit")) {
        // Reaches the full 28 degrees halfway through the clip and holds them, so the figure
        // doesn't spring upright.
        pose.lean = std::min(1.0f, t * 2) * 28;
    } else if (ContainsWord(state, "Dance")) {
        // Four hops per clip, since the absolute value doubles the two sine periods: t = 0.125
        // gives sin(pi / 2) = 1, the full 0.12 units. The arms follow the plain sine and rise
        // twice.
        pose.lift = std::abs(std::sin(t * 4 * kPi)) * 0.12f;
        pose.armUp = 0.5f + 0.5f * std::sin(t * 4 * kPi);
    } else {
        // The grading sway follows real time, so it goes on smoothly whatever the clip's progress.
        // It lifts the arms by at most 0.3.
        pose.armUp =
            ContainsWord(state, "Grading") ? 0.15f * (1 + std::sin(static_cast<float>(realTime) * 2)) : 0;
    }
    return pose;
}
} // namespace

// Reads the contestant's looks and pose from the scene now, copies them into the closure and draws
// a flat figure from them later. Garment and body shapes are painted back to front, so the order
// of the drawing steps decides what covers what.
void WorldView::Contestant(Painter& p, TextCache&, Controller& c, std::vector<Depth>& out) const
{
    GameObject& root = c.gameObject();
    const Vec3 feet = root.position();
    // Depth is measured at mid-body rather than at the feet; it sets both the sorting position and
    // the figure's scale.
    const Vec3 v = view_->ToView(feet + Vec3{0, 0.9f, 0});
    if (v.z < 0.4f) return;
    // The model: the level template instance under PlayerParent, its base and what it wears.
    GameObject* parent = root.Find("PlayerParent");
    GameObject* model = parent && parent->childCount() > 0 ? parent->GetChild(0) : nullptr;
    if (!model || !model->activeInHierarchy()) return;
    const auto& looks = art_.looks();
    // The last active child of "Bases" supplies skin and hair; with none active the default look
    // stays.
    BaseLook base;
    if (GameObject* bases = model->Find("Bases"))
        for (auto* b : bases->children())
            if (b->activeSelf()) base = looks.Base(b->name());
    std::vector<GarmentLook> worn;
    // Collects garments at any depth in the model. Inactive branches are cut off whole, so clothes
    // that are switched off don't count as worn. std::function is used because the lambda calls
    // itself.
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        if (!o.activeSelf()) return;
        if (looks.IsGarment(o.name())) worn.push_back(looks.Garment(o.name()));
        for (auto* child : o.children())
            collect(*child);
    };
    collect(*model);
    // Holds the name of the last active hand item; an empty string means nothing is drawn in the
    // hand.
    std::string item;
    if (GameObject* hand = root.Find("HandItems"))
        for (auto* h : hand->children())
            if (h->activeSelf()) item = h->name();
    const Pose pose = PoseOf(c.animator.Get(), realTime_);
    const auto footAt = view_->ToScreen(feet);
    if (!footAt) return;
    const float s = view_->PixelsPerUnit(v.z);
    const float distance = view_->DistanceTo(feet);
    // Which way the contestant faces on screen, for a push.
    const float yaw = root.localEulerAngles.y * kPi / 180;
    // A point one unit in front of the contestant: yaw 0 points along +z and 90 degrees along +x.
    const auto ahead = view_->ToScreen(feet + Vec3{std::sin(yaw), 0, std::cos(yaw)});
    // 1 means facing right on screen, -1 left. If the point ahead moves sideways by less than 0.3
    // units, the figure faces mostly toward or away from the camera, and right is used.
    const float facing =
        ahead && std::abs(ahead->x - footAt->x) > s * 0.3f ? (ahead->x > footAt->x ? 1.0f : -1.0f) : 1.0f;

    out.push_back(
        {v.z, [this, &p, foot = *footAt, s, distance, base, worn, item, pose, facing] {
             const float lean = pose.lean * kPi / 180 * -facing;
             const float cl = std::cos(lean), sl = std::sin(lean);
             // Body coordinates in metres (x right, y up from the feet) to the screen.
             auto at = [&](float x, float y) {
                 // The hop is added before rotation, so the body moves as one piece. The rotation
                 // turns around the feet; without lean, at(0.1, 1) lies 0.1 units right of the
                 // foot point and 1 above it.
                 y += pose.lift;
                 return Vec2{foot.x + (x * cl - y * sl) * s, foot.y - (x * sl + y * cl) * s};
             };
             auto fog = [&](Color col) { return Fog(col, distance); };
             // Puts a round cap on the far end, which serves as hand or ankle.
             auto limb = [&](Vec2 a, Vec2 b, float width, Color col) {
                 p.Line(a, b, width * s, col);
                 p.Circle(b, width * s * 0.5f, col);
             };
             auto quad = [&](Vec2 a, Vec2 b, Vec2 c2, Vec2 d, Color col) { p.Quad(a, b, c2, d, col); };
             // These point into the closure's own copy of worn and are used only within this call.
             // If two garments share a body part, the later one is shown.
             const GarmentLook* top = nullptr;
             const GarmentLook* gown = nullptr;
             const GarmentLook* legs = nullptr;
             const GarmentLook* neck = nullptr;
             const GarmentLook* hair = nullptr;
             const GarmentLook* shoes = nullptr;
             for (auto& g : worn) {
                 switch (g.part) {
                 case BodyPart::Torso:
                     top = &g;
                     break;
                 case BodyPart::Gown:
                     gown = &g;
                     break;
                 case BodyPart::Legs:
                     legs = &g;
                     break;
                 case BodyPart::Neck:
                     neck = &g;
                     break;
                 case BodyPart::Head:
                     hair = &g;
                     break;
                 case BodyPart::Feet:
                     shoes = &g;
                     break;
                 }
             }
             const Color skin = fog(base.skin);
             const Color hairColor = fog(hair && hair->colored ? hair->color : base.hair);

             // The shadow uses the foot point directly, not at(), so it stays on the ground when
             // the figure hops or leans.
             p.Ellipse(foot, {0.38f * s, 0.09f * s}, Hex(0x000000, 0.28f));
             // Long hair falls behind the shoulders.
             if (hair && hair->longHair)
                 quad(at(-0.14f, 1.66f), at(0.14f, 1.66f), at(0.17f, 1.3f), at(-0.17f, 1.3f), hairColor);

             const float swing = pose.walking ? std::sin(pose.walk) : 0;
             const Vec2 hipL = at(-0.09f, 0.9f), hipR = at(0.09f, 0.9f);
             // The feet take turns: at swing 1 the left foot is at x 0.04 and raised to 0.14,
             // while the right one is at x -0.04 and stays at 0.06.
             const Vec2 footL = at(-0.1f + swing * 0.14f, 0.06f + std::max(0.0f, swing) * 0.08f);
             const Vec2 footR = at(0.1f - swing * 0.14f, 0.06f + std::max(0.0f, -swing) * 0.08f);
             limb(hipL, footL, 0.11f, skin);
             limb(hipR, footR, 0.11f, skin);
             if (shoes) {
                 const Color sc = fog(shoes->color);
                 for (Vec2 f : {footL, footR}) {
                     if (shoes->boots) p.Line(f, {f.x, f.y - 0.32f * s}, 0.13f * s, sc);
                     p.Ellipse({f.x, f.y + 0.01f * s}, {0.08f * s, 0.05f * s}, sc);
                 }
             }
             // A gown replaces any skirt or trousers, so the two are not drawn through each other.
             if (legs && !gown) {
                 const Color lc = fog(legs->color);
                 if (legs->skirt) {
                     // Length runs from hip to ankle: 0 puts the hem at 0.95, at the hips, and 1
                     // puts it at 0.10, just above the floor.
                     const float hem = 0.95f - 0.85f * legs->length;
                     const float w = legs->flared ? 0.3f : 0.2f;
                     quad(at(-0.17f, 0.98f), at(0.17f, 0.98f), at(w, hem), at(-w, hem), lc);
                 } else {
                     // The share of the leg that is covered, measured along the line from hip to
                     // foot, so the trouser ends follow the walk. A length of 0.5 stops halfway.
                     const float t = std::clamp(legs->length, 0.0f, 1.0f);
                     const Vec2 kneeL{hipL.x + (footL.x - hipL.x) * t, hipL.y + (footL.y - hipL.y) * t};
                     const Vec2 kneeR{hipR.x + (footR.x - hipR.x) * t, hipR.y + (footR.y - hipR.y) * t};
                     const float width = legs->flared && t > 0.8f ? 0.16f : 0.135f;
                     p.Line(hipL, kneeL, width * s, lc);
                     p.Line(hipR, kneeR, width * s, lc);
                     // Covers the hips and closes the gap between the two trouser legs.
                     quad(at(-0.17f, 1.0f), at(0.17f, 1.0f), at(0.16f, 0.84f), at(-0.16f, 0.84f), lc);
                 }
             }
             // Torso and neck.
             quad(at(-0.19f, 1.44f), at(0.19f, 1.44f), at(0.16f, 0.9f), at(-0.16f, 0.9f), skin);
             p.Line(at(0, 1.42f), at(0, 1.54f), 0.08f * s, skin);
             if (gown) {
                 const Color gc = fog(gown->color);
                 // A gown of length 1 ends at 0.08, almost at the floor; 0 ends at the waist,
                 // 1.05.
                 const float hem = 1.05f - 0.97f * gown->length;
                 const float flare = gown->flared ? 0.4f : 0.21f;
                 quad(at(-0.19f, 1.44f), at(0.19f, 1.44f), at(0.15f, 1.02f), at(-0.15f, 1.02f), gc);
                 // Starts at 1.05, above the bodice's lower edge at 1.02, so no strip of skin
                 // shows at the waist.
                 quad(at(-0.15f, 1.05f), at(0.15f, 1.05f), at(flare, hem), at(-flare, hem), gc);
                 if (gown->accent)
                     quad(at(-0.155f, 1.08f), at(0.155f, 1.08f), at(0.15f, 1.03f), at(-0.15f, 1.03f),
                          fog(*gown->accent));
             } else if (top) {
                 const Color tc = fog(top->color);
                 // A top of length 1 ends at 0.88, over the hips; 0.5 ends at 1.16 and leaves the
                 // midriff bare.
                 const float hem = 1.44f - 0.56f * top->length;
                 quad(at(-0.2f, 1.45f), at(0.2f, 1.45f), at(0.18f, hem), at(-0.18f, hem), tc);
                 if (top->accent)
                     quad(at(-0.19f, 1.3f), at(0.19f, 1.3f), at(0.185f, 1.25f), at(-0.185f, 1.25f),
                          fog(*top->accent));
             }
             // Arms, swinging against the legs; a push reaches out, a dance reaches up.
             const Color sleeve = gown && !gown->sleeveless ? fog(gown->color) : top ? fog(top->color) : skin;
             // The share of the arm that is covered, from the shoulder down: 0 draws no sleeve and
             // 1 reaches the hand. A gown takes precedence over a top.
             const float sleeveLength = gown  ? (gown->sleeveless ? 0 : 0.4f)
                                        : top ? (top->sleeveless    ? 0
                                                 : top->longSleeves ? 1.0f
                                                                    : 0.35f)
                                              : 0;
             for (float side : {-1.0f, 1.0f}) {
                 const Vec2 shoulder = at(side * 0.2f, 1.41f);
                 // Only the arm on the side the contestant faces takes part in a push.
                 const bool pushing = side == facing && pose.armForward > 0;
                 const float reach = pushing ? pose.armForward * 0.45f : 0;
                 const float up = pose.armUp;
                 // A resting hand hangs at height 0.88; armUp 1 lifts it to 1.83, above the middle
                 // of the head. At the peak of a push it is at 0.70 out and about 1.13 up.
                 const Vec2 hand = at(side * (0.25f + reach) + (side < 0 ? swing : -swing) * 0.08f,
                                      0.88f + up * 0.95f + reach * 0.55f);
                 limb(shoulder, hand, 0.075f, skin);
                 if (sleeveLength > 0) {
                     const Vec2 end{shoulder.x + (hand.x - shoulder.x) * sleeveLength,
                                    shoulder.y + (hand.y - shoulder.y) * sleeveLength};
                     p.Line(shoulder, end, 0.095f * s, sleeve);
                 }
                 // The held item goes in the hand on the screen's right side and is drawn after
                 // the sleeve, so it lies on top.
                 if (side > 0 && !item.empty()) art_.Item(p, item, hand, 0.16f * s, 1);
             }
             if (neck) {
                 const Color nc = fog(neck->color);
                 // A length below 1 means a band close around the neck; otherwise a string of
                 // beads with a pendant is drawn.
                 if (neck->length < 1)
                     quad(at(-0.12f, 1.47f), at(0.12f, 1.47f), at(0.1f, 1.38f), at(-0.1f, 1.38f), nc);
                 else {
                     for (int i = 0; i <= 6; ++i) {
                         // Seven beads follow a half circle from one side of the neck to the
                         // other, lowest at 1.36 in the middle, right above the pendant.
                         const float a = kPi * static_cast<float>(i) / 6;
                         p.Circle(at(-0.09f * std::cos(a), 1.43f - 0.07f * std::sin(a)), 0.017f * s, nc);
                     }
                     p.Circle(at(0, 1.34f), 0.03f * s, fog(neck->accent.value_or(neck->color)));
                 }
             }
             // Head and hair.
             const Vec2 head = at(0, 1.64f);
             p.Circle(head, 0.12f * s, skin);
             p.Pie(at(0, 1.655f), 0.135f * s, -100, 100, hairColor);
             if (hair) {
                 if (hair->bun) p.Circle(at(0, 1.8f), 0.065f * s, hairColor);
                 if (hair->tail) p.Ellipse(at(0.13f * facing, 1.56f), {0.04f * s, 0.1f * s}, hairColor);
                 if (hair->hat) {
                     // A hat without an accent colour takes a darker shade of the garment's
                     // colour, so it stands out from the hair.
                     const Color hc = fog(hair->accent.value_or(Shade(hair->color, 0.7f)));
                     quad(at(-0.11f, 1.84f), at(0.11f, 1.84f), at(0.12f, 1.72f), at(-0.12f, 1.72f), hc);
                     quad(at(-0.2f, 1.74f), at(0.2f, 1.74f), at(0.2f, 1.71f), at(-0.2f, 1.71f), hc);
                 }
                 if (hair->crown)
                     for (float x : {-0.07f, 0.0f, 0.07f})
                         p.Triangle(at(x - 0.03f, 1.76f), at(x + 0.03f, 1.76f), at(x, 1.84f),
                                    fog(Hex(0xf6c445)));
             }
         }});
}

// Queues a floating item with its glow and a shadow. Disc, glow and shadow colours bypass Fog, so
// pickups stay bright from afar.
void WorldView::Pickup(Painter& p, GameObject& item, std::vector<Depth>& out) const
{
    const double t = realTime_;
    // The item hovers between 1.05 and 1.35 units above its object. The sine is taken in double
    // before narrowing, which keeps the motion smooth as the running time grows.
    const Vec3 at = item.position() + Vec3{0, 1.2f + 0.15f * static_cast<float>(std::sin(t * 2.5)), 0};
    const Vec3 v = view_->ToView(at);
    if (v.z < 0.4f) return;
    const Vec2 centre = view_->ViewToScreen(v);
    const float s = view_->PixelsPerUnit(v.z);
    out.push_back(
        {v.z, [this, &p, centre, s, t, name = item.name()] {
             p.Ellipse({centre.x, centre.y + 1.2f * s}, {0.45f * s, 0.1f * s}, Hex(0x000000, 0.25f));
             const float glow = 0.35f + 0.15f * static_cast<float>(std::sin(t * 5));
             p.Circle(centre, 0.55f * s, Hex(0xfff3a0, glow));
             p.Circle(centre, 0.42f * s, Hex(0xffffff, 0.9f));
             art_.Item(p, name, centre, 0.35f * s, 1);
         }});
}

// Draws a world-space label, picture or filler bar. sibling and siblings spread widgets that share
// one spot so they don't cover each other.
void WorldView::Widget(Painter& p, TextCache& text, GameObject& o, int sibling, int siblings,
                       std::vector<Depth>& out) const
{
    const Vec3 world = o.position();
    const Vec3 v = view_->ToView(world);
    if (v.z < 0.4f) return;
    Vec2 at = view_->ViewToScreen(v);
    const float s = view_->PixelsPerUnit(v.z);
    const Vec3 scale = o.lossyScale();
    auto* label = o.GetComponent<Engine::Text>();
    auto* image = o.GetComponent<Engine::Image>();
    // Centres the group on its spot: three siblings get -1, 0 and 1, two get -0.5 and 0.5, and a
    // single one stays at 0.
    const float spread = static_cast<float>(sibling) - static_cast<float>(siblings - 1) / 2;
    if (label && label->isActiveAndEnabled() && !label->text.empty()) {
        // Text shrinks with distance but stays between 16 and 140 pixels. Font size 40 at 50
        // pixels per unit gives 40 * 0.018 * 50 = 36.
        const float size =
            std::clamp(static_cast<float>(label->fontSize) * kUnitsPerFontPoint * s, 16.0f, 140.0f);
        // Labels are spread downwards by line height; pictures, further below, are spread sideways
        // by width.
        at.y += spread * size * 1.3f;
        Color color = label->color;
        // Channels adding up to less than half of the maximum 3 count as dark, and the pill behind
        // the text is then light instead of dark.
        const bool darkText = color.r + color.g + color.b < 1.5f;
        late_.push_back([&p, &text, at, size, color, darkText, value = label->text] {
            const Vec2 m = text.Measure(p, value, size, Face::Bold);
            const Engine::Rect pill{at.x - m.x / 2 - size * 0.4f, at.y - m.y / 2 - size * 0.1f,
                                    m.x + size * 0.8f, m.y + size * 0.2f};
            p.RoundRect(pill, pill.height / 2, darkText ? Hex(0xffffff, 0.85f) : Hex(0x1c1330, 0.7f));
            text.Draw(p, value, pill, size, color,
                      {Face::Bold, Engine::TextAnchor::MiddleCenter, false, false});
        });
    }
    if (image && image->isActiveAndEnabled()) {
        // Recognises a filler bar by its scale: z well above x, such as (1, 1, 6), or z exactly 0,
        // such as (1, 1, 0), an empty bar. The 0.01 floor keeps a tiny z from passing when x is
        // close to 0.
        if (std::abs(scale.z) > 1.5f * std::max(std::abs(scale.x), 0.01f) || (scale.z == 0 && scale.x != 0)) {
            // Lying along the catwalk (a filler bar): a ribbon on the floor.
            const float length = scale.z;
            const GameObject* parent = o.parent();
            // The parent's z scale gives the full length of the dark track; the bar's own z scale
            // is the filled part.
            const float track = parent ? parent->lossyScale().z : length;
            const float x = world.x;
            const Vec3 base = world;
            // The added half unit sorts the ribbon behind things at the same spot, so a contestant
            // standing there is painted over it. The closure projects through view_ when it runs.
            out.push_back({v.z + 0.5f, [this, &p, base, x, length, track] {
                               WorldPolygon(p,
                                            {{x - 0.35f, 0.03f, base.z},
                                             {x + 0.35f, 0.03f, base.z},
                                             {x + 0.35f, 0.03f, base.z + track},
                                             {x - 0.35f, 0.03f, base.z + track}},
                                            Hex(0x000000, 0.4f));
                               if (length > 0)
                                   WorldPolygon(p,
                                                {{x - 0.28f, 0.04f, base.z},
                                                 {x + 0.28f, 0.04f, base.z},
                                                 {x + 0.28f, 0.04f, base.z + length},
                                                 {x - 0.28f, 0.04f, base.z + length}},
                                                Hex(0xff4f9a));
                           }});
            return;
        }
        const float w = 0.45f * s * std::abs(scale.x), h = 0.45f * s * std::abs(scale.y);
        at.x += spread * w * 1.1f;
        // The image's state is copied, so the late pass draws it as it was when the frame was
        // gathered.
        late_.push_back({[this, &p, &text, at, w, h, sprite = image->sprite, tint = image->color,
                          filled = image->type == Engine::ImageType::Filled, method = image->fillMethod,
                          fill = image->fillAmount()] {
            SpriteDraw d;
            d.sprite = sprite;
            d.rect = {at.x - w / 2, at.y - h / 2, w, h};
            d.tint = tint;
            d.filled = filled;
            d.fillMethod = method;
            d.fill = fill;
            art_.Sprite(p, text, d);
        }});
    }
}

// Replaces a particle system with a computed effect: positions come from noise and the system's
// clock, so no per-particle state is kept between frames.
void WorldView::Burst(Painter& p, Engine::ParticleSystem& ps, std::vector<Depth>& out) const
{
    const Vec3 origin = ps.gameObject().position();
    const Vec3 v = view_->ToView(origin);
    if (v.z < 0.4f) return;
    const float t = ps.time();
    // Leaving out the first letter matches both "Confetti" and "confetti".
    const bool confetti = ContainsWord(ps.gameObject().name(), "onfetti");
    const std::uint32_t seed = HashOf(ps.gameObject().name());
    // A system that has stopped playing but is still alive is drawn at half opacity.
    const float fade = ps.isPlaying() ? 1.0f : 0.5f;
    // Slightly less depth than the origin, so the effect is painted after something standing at
    // the same spot.
    out.push_back(
        {v.z - 0.05f, [this, &p, origin, t, confetti, seed, fade] {
             static constexpr Color kConfetti[] = {Hex(0xff4f9a), Hex(0xffd60a), Hex(0x34c759),
                                                   Hex(0x5ac8fa), Hex(0xaf52de), Hex(0xff9500)};
             const int count = confetti ? 90 : 18;
             for (int i = 0; i < count; ++i) {
                 const std::uint32_t n = seed + static_cast<std::uint32_t>(i) * 7919u;
                 Vec3 at;
                 float size;
                 if (confetti) {
                     // Thrown up and out, fluttering down; each piece loops on its own clock.
                     const float life = 3.5f;
                     // The noise offsets each piece's 3.5-second loop, so pieces are thrown up
                     // continuously rather than in one volley.
                     const float local = std::fmod(t + Noise(n) * life, life);
                     const Vec3 velocity{(Noise(n * 3u) - 0.5f) * 9, 4 + Noise(n * 5u) * 4,
                                         (Noise(n * 7u) - 0.5f) * 6};
                     // Height is speed * t - 2.6 * t * t. A piece thrown up at 6 units per second
                     // peaks after about 1.15 s, near 3.5 units, and is back at its starting
                     // height after about 2.3 s.
                     at = origin + velocity * local +
                          Vec3{std::sin(local * 6 + static_cast<float>(i)) * 0.3f, -2.6f * local * local, 0};
                     size = 0.14f;
                 } else {
                     // A ring of small twinkles rising around the contestant.
                     const float local = std::fmod(t + static_cast<float>(i) * 0.11f, 1.5f);
                     // The 18 twinkles sit 20 degrees apart and the whole ring turns at 1.5
                     // radians per second.
                     const float a = static_cast<float>(i) / static_cast<float>(count) * 2 * kPi + t * 1.5f;
                     const float r = 0.35f + local * 0.25f;
                     at = origin + Vec3{std::cos(a) * r, 0.3f + local * 1.2f, std::sin(a) * r * 0.5f};
                     // Shrinks to nothing as the 1.5-second loop ends, so the jump back to the
                     // start isn't seen.
                     size = 0.035f * (1.5f - local);
                 }
                 const Vec3 pv = view_->ToView(at);
                 if (pv.z < 0.3f) continue;
                 const Vec2 sp = view_->ViewToScreen(pv);
                 const float px = size * view_->PixelsPerUnit(pv.z);
                 if (confetti) {
                     const float spin = t * 7 + static_cast<float>(i);
                     // d1 and d2 are the half axes of a turning piece; their squeezed components
                     // make it look as if it flutters. The corners below go round the outline in
                     // order, which keeps the quad from crossing itself.
                     const Vec2 d1{std::cos(spin) * px, std::sin(spin) * px * 0.5f};
                     const Vec2 d2{-std::sin(spin) * px * 0.45f, std::cos(spin) * px * 0.45f};
                     p.Quad(sp + d1 + d2, sp + d1 - d2, sp - d1 - d2, sp - d1 + d2,
                            WithAlpha(kConfetti[i % 6], fade));
                 } else {
                     p.Star(sp, px, Hex(0xfff8c0, 0.8f * fade));
                 }
             }
         }});
}

// Paints 70 flakes, petals or sparkles straight in screen space. The particle system supplies only
// its name, which picks the style and seed; the motion follows real time.
void WorldView::Weather(Painter& p, Engine::ParticleSystem& ps) const
{
    const std::string& name = ps.gameObject().name();
    const Vec2 screen = p.viewport().screen;
    const float t = static_cast<float>(realTime_);
    const bool snow = ContainsWord(name, "snow");
    const bool petals = ContainsWord(name, "petal");
    const std::uint32_t seed = HashOf(name);
    for (int i = 0; i < 70; ++i) {
        const std::uint32_t n = seed + static_cast<std::uint32_t>(i) * 104729u;
        // Falling speed in pixels per second, varied by a factor from 0.6 to 1.6: snow falls at 36
        // to 96, petals at 54 to 144 and sparkles at 15 to 40.
        const float speed = (snow ? 60 : petals ? 90 : 25) * (0.6f + Noise(n));
        // The sway can reach -40 pixels, and fmod keeps the sign of its argument. Adding one
        // screen width keeps the sum positive on screens wider than that.
        const float x = std::fmod(
            Noise(n * 3u) * screen.x + std::sin(t * 0.8f + static_cast<float>(i)) * 40 + screen.x, screen.x);
        // A piece that leaves the bottom re-enters at the top in the same column.
        const float y = std::fmod(Noise(n * 5u) * screen.y + t * speed, screen.y);
        const float r = 4 + Noise(n * 7u) * 8;
        if (snow)
            p.Circle({x, y}, r, Hex(0xffffff, 0.8f));
        else if (petals)
            p.Ellipse({x, y}, {r * 1.3f, r * 0.7f}, Hex(0xff8fab, 0.85f));
        else
            p.Star({x, y}, r * (0.6f + 0.6f * std::abs(std::sin(t * 3 + static_cast<float>(i)))),
                   Hex(0xfff3a0, 0.85f));
    }
}

// Renders one frame. The shared members are filled first because the queued closures read them,
// and view_ is cleared at the end since it points to a local.
void WorldView::Draw(Painter& p, TextCache& text)
{
    auto& app = Engine::Application::Current();
    realTime_ = app.Time().realtime();
    late_.clear();
    const Vec2 screen = p.viewport().screen;
    Engine::Camera* cam = Engine::Camera::main();
    // Without a camera nothing can be projected, so a plain dark gradient fills the screen.
    if (!cam) {
        p.Gradient({0, 0, screen.x, screen.y}, Hex(0x2b1d3f), Hex(0x120b1c));
        return;
    }
    const Projection projection(cam->gameObject().position(), cam->gameObject().localEulerAngles,
                                cam->fieldOfView, screen);
    view_ = &projection;

    Gathered scene;
    auto& world = app.World();
    // Objects in the persistent scene belong to no loaded scene, so its roots are walked
    // separately below.
    for (auto& s : world.Scenes())
        for (auto* root : s->roots)
            Gather(*root, scene, false);
    for (auto* root : world.PersistentScene().roots)
        Gather(*root, scene, false);

    const bool canvas = p.BeginCanvas(canvas_);
    const auto& rs = Engine::RenderSettings::Get();
    // If no backdrop is known for this skybox and environment, the default look is used.
    BackdropLook look = art_.looks().Backdrop(rs.skybox, scene.environment).value_or(BackdropLook{});
    Sky(p, look);

    std::vector<Depth> far, standing;
    if (!scene.environment.empty() || scene.catwalk) Scenery(p, scene.environment, look, far);
    // Far to near, so nearer figures paint over farther ones; nothing else settles what is in
    // front.
    std::sort(far.begin(), far.end(), [](const Depth& a, const Depth& b) { return a.depth > b.depth; });
    for (auto& d : far)
        d.draw();
    if (scene.catwalk) {
        Runway(p, look);
        Audience(p, standing);
    }
    // The large start value stands for no gate with cards. With gates at depths 5, 20 and 45, the
    // result is 20, as the first is too close to show cards.
    nearestCards_ = 1e9f;
    for (auto* gate : scene.gates)
        if (const float depth = view_->ToView(gate->position() + Vec3{0, 2.2f, 0}).z; depth > kCardsFrom)
            nearestCards_ = std::min(nearestCards_, depth);
    for (auto* gate : scene.gates)
        Gate(p, text, *gate, look, standing);
    for (auto* c : scene.contestants)
        Contestant(p, text, *c, standing);
    for (auto* item : scene.pickups)
        Pickup(p, *item, standing);
    // World-space labels and pictures; siblings at one spot line up side by side.
    for (GameObject* o : scene.widgets) {
        // Counts the active siblings with a Text or Image at exactly the same local position, and
        // notes this widget's place among them. A root object has no siblings, so max() below
        // makes it a group of one.
        int index = 0, count = 0;
        if (o->parent())
            for (auto* sibling : o->parent()->children()) {
                if (!sibling->activeSelf() || !(sibling->localPosition == o->localPosition)) continue;
                if (!sibling->GetComponent<Engine::Text>() && !sibling->GetComponent<Engine::Image>())
                    continue;
                if (sibling == o) index = count;
                ++count;
            }
        Widget(p, text, *o, index, std::max(count, 1), standing);
    }
    for (auto* ps : scene.bursts)
        if (!InUi(ps->gameObject())) Burst(p, *ps, standing);
    // The stable sort keeps equal depths in the order they were queued, so overlapping things at
    // one depth don't swap from frame to frame.
    std::stable_sort(standing.begin(), standing.end(),
                     [](const Depth& a, const Depth& b) { return a.depth > b.depth; });
    for (auto& d : standing)
        d.draw();
    // Weather comes after the sorted list and so falls in front of everything standing.
    for (auto* ps : scene.weather)
        Weather(p, *ps);
    // The canvas is closed before the late pass, so labels, letters and pictures go straight to
    // the painter's normal target. Entries in late_ must not queue more, as growing the vector
    // would break this loop.
    if (canvas) p.EndCanvas();
    for (auto& draw : late_)
        draw();
    p.Flush();
    // Releases the closures while the painter and text cache they refer to are still alive.
    late_.clear();
    view_ = nullptr;
}

} // namespace FashionDuel::Play
