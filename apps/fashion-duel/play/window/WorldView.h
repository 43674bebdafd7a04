#pragma once

#include "platform/engine/Math.h"
#include "play/Looks.h"
#include "play/Projection.h"
#include "play/window/Canvas.h"

#include <functional>
#include <string>
#include <vector>

class Controller;
namespace Engine {
class ContentPack;
class GameObject;
class ParticleSystem;
} // namespace Engine

namespace FashionDuel::Play {

class Art;
class Painter;
class TextCache;

/// The 3D scene, drawn flat and simply from the live camera: sky and fog of the backdrop,
/// the catwalk with its audience and scenery, the gates with their three option cards, the
/// contestants in their worn garments, the special items, the world-space labels and the
/// particle effects. Everything is read from the scene's objects each frame; nothing in
/// the scene is changed.
class WorldView
{
public:
    WorldView(const Art& art, const Engine::ContentPack& content);

    /// Draws the scene's shapes into the view's canvas, copies it into the window, then
    /// draws the scene's words over it.
    void Draw(Painter& p, TextCache& text);

private:
    struct Gathered;
    struct Depth
    {
        float depth;
        std::function<void()> draw;
    };

    void Gather(Engine::GameObject& object, Gathered& into, bool underEnvironment) const;
    Engine::Color Fog(Engine::Color c, float distance) const;
    /// A flat world polygon, clipped at the near plane, fogged per corner.
    void WorldPolygon(Painter& p, std::initializer_list<Engine::Vec3> corners, Engine::Color c) const;
    void Sky(Painter& p, const BackdropLook& look) const;
    void Scenery(Painter& p, const std::string& environment, const BackdropLook& look,
                 std::vector<Depth>& out) const;
    void Runway(Painter& p, const BackdropLook& look) const;
    void Audience(Painter& p, std::vector<Depth>& out) const;
    void Gate(Painter& p, TextCache& text, Engine::GameObject& gate, const BackdropLook& look,
              std::vector<Depth>& out) const;
    void Contestant(Painter& p, TextCache& text, Controller& c, std::vector<Depth>& out) const;
    void Pickup(Painter& p, Engine::GameObject& item, std::vector<Depth>& out) const;
    void Widget(Painter& p, TextCache& text, Engine::GameObject& o, int sibling, int siblings,
                std::vector<Depth>& out) const;
    void Burst(Painter& p, Engine::ParticleSystem& ps, std::vector<Depth>& out) const;
    void Weather(Painter& p, Engine::ParticleSystem& ps) const;

    const Art& art_;
    struct Catwalk
    {
        float width = 6, startZ = 0, endZ = 58, fightZ = 60, length = 64;
    } catwalk_;
    Canvas canvas_;
    // Per frame.
    const Projection* view_ = nullptr;
    /// What is drawn over the canvas once it is in the window: labels and their letters.
    mutable std::vector<std::function<void()>> late_;
    float nearestCards_ = 0;
    double realTime_ = 0;
};

} // namespace FashionDuel::Play
