/*
 * Checks how virtual cameras compete for the view and how the brain carries it. Each test makes
 * one brain and some virtual cameras, then steps the Application. In a frame, tweens move objects
 * first, then the live camera follows or aims, and the brain's object takes over the resulting
 * view. The tests read the brain for what is seen and the virtual camera for its own place and
 * facing. Blend and noise tests use 0.1 s frames so that time can be counted.
 */
#include "platform/engine/Application.h"
#include "platform/engine/Tween.h"
#include "platform/engine/VirtualCamera.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace Engine;

namespace {
constexpr float kTolerance = 1e-4f;

Application::Options TenthSecondFrames()
{
    Application::Options options;
    options.step = 0.1;
    return options;
}

// The camera is activated when the component is added, so the order of these calls decides ties
// between equal priorities. The priority is set afterwards and takes part at the next step.
VirtualCamera& MakeVcam(const char* name, int priority, Vec3 at)
{
    auto& o = CreateGameObject(name);
    o.localPosition = at;
    auto& v = o.AddComponent<VirtualCamera>();
    v.priority = priority;
    return v;
}

CameraBrain& MakeBrain()
{
    auto& o = CreateGameObject("Main Camera");
    o.tag = "MainCamera";
    return o.AddComponent<CameraBrain>();
}
} // namespace

TEST(VirtualCamera, HighestPriorityIsLiveAndTiesGoToTheLatestActivated)
{
    Application app;
    CameraBrain& brain = MakeBrain();
    VirtualCamera& start = MakeVcam("start", 10, {0, 0, 0});
    VirtualCamera& gameplay = MakeVcam("gameplay", 10, {5, 0, 0});
    VirtualCamera& fight = MakeVcam("fight", 20, {9, 0, 0});
    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> switches;
    // Subscribed before the first step, so the very first switch, which has no outgoing camera, is
    // recorded too.
    brain.cameraActivated.Subscribe(
        [&](VirtualCamera* in, VirtualCamera* out) { switches.emplace_back(in, out); });
    fight.gameObject().SetActive(false);

    app.Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &gameplay) << "the later of two equals";
    EXPECT_EQ(brain.gameObject().position().x, 5);
    // Turning the object off and on makes this camera the most recently activated, which beats the
    // other one of priority 10.
    start.gameObject().SetActive(false);
    start.gameObject().SetActive(true); // re-activated: now the latest
    app.Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &start);
    fight.gameObject().SetActive(true);
    app.RunFrames(3);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &fight);
    EXPECT_EQ(brain.gameObject().position().x, 9);
    // Disabling only the component withdraws the camera just as deactivating its object does, and
    // the view goes back to the next best.
    fight.SetEnabled(false);
    app.Step();
    EXPECT_EQ(brain.ActiveVirtualCamera(), &start);

    using Switch = std::pair<VirtualCamera*, VirtualCamera*>;
    // One entry per change, each leaving camera being the one that came in before. The three
    // frames on the fight camera add a single entry.
    EXPECT_EQ(switches, (std::vector<Switch>{
                            {&gameplay, nullptr}, {&start, &gameplay}, {&fight, &start}, {&start, &fight}}));
}

TEST(VirtualCamera, FollowsItsTargetWithTheOffsetAndStaysWhenTheTargetDies)
{
    Application app(TenthSecondFrames());
    CameraBrain& brain = MakeBrain();
    VirtualCamera& cam = MakeVcam("follow", 10, {0, 0, 0});
    auto& walker = CreateGameObject("walker");
    cam.follow = &walker;
    // After five frames the walker is at z 5, so the camera belongs at 5 - 5 = 0. A camera updated
    // before the tween would still use z 4 and stand at -1.
    cam.followOffset = {0, 2, -5};
    TweenMoveZ(walker, 10, 1)->SetEase(Ease::Linear);
    app.RunFrames(5);
    // The tween moved the walker earlier in the same frame.
    EXPECT_NEAR(brain.gameObject().position().z, 0, kTolerance);
    EXPECT_NEAR(brain.gameObject().position().y, 2, kTolerance);
    Destroy(&walker);
    app.Step(); // the walker still moves in this frame; it is gone at its end
    const float lastZ = brain.gameObject().position().z;
    app.RunFrames(3);
    // The reference to the destroyed walker tests as false, and the camera keeps its last place
    // instead of falling back to an origin. The positions are compared exactly because nothing
    // should write them any more.
    EXPECT_FALSE(cam.follow);
    EXPECT_EQ(cam.gameObject().position().z, lastZ);
    EXPECT_EQ(brain.gameObject().position().z, lastZ);
}

TEST(VirtualCamera, LooksAtItsTarget)
{
    Application app;
    MakeBrain();
    VirtualCamera& cam = MakeVcam("aim", 10, {0, 0, 0});
    auto& target = CreateGameObject("target");
    target.localPosition = {10, 0, 10};
    cam.lookAt = &target;
    app.Step();
    // The target is as far to the side as ahead, so the turn about y is 45 degrees. With the
    // target 10 below and 10 ahead the tilt is 45 about x, positive meaning downwards.
    EXPECT_NEAR(cam.gameObject().localEulerAngles.y, 45, kTolerance);
    EXPECT_NEAR(cam.gameObject().localEulerAngles.x, 0, kTolerance);
    target.localPosition = {0, -10, 10};
    app.Step();
    EXPECT_NEAR(cam.gameObject().localEulerAngles.x, 45, kTolerance) << "looking down";
}

TEST(VirtualCamera, TurnsBackToItsTargetAfterSomethingElseTurnedIt)
{
    Application app;
    MakeBrain();
    VirtualCamera& cam = MakeVcam("aim", 10, {0, 0, 0});
    auto& target = CreateGameObject("target");
    target.localPosition = {10, 0, 10};
    cam.lookAt = &target;
    app.Step();
    cam.gameObject().localEulerAngles = {5, 5, 5};
    // Camera and target have not moved, so an aim refreshed only on movement would leave the 5
    // degrees in place. The roll about z has to be cleared as well.
    app.Step(); // nothing moved
    EXPECT_NEAR(cam.gameObject().localEulerAngles.y, 45, kTolerance);
    EXPECT_NEAR(cam.gameObject().localEulerAngles.z, 0, kTolerance);
}

TEST(VirtualCamera, KeepsItsFacingWhileOnItsTarget)
{
    Application app;
    MakeBrain();
    VirtualCamera& cam = MakeVcam("aim", 10, {0, 0, 0});
    auto& target = CreateGameObject("target");
    target.localPosition = {10, 0, 10};
    cam.lookAt = &target;
    app.Step();
    // The target now sits exactly on the camera, so the direction has no length. The facing set by
    // hand, 90, must survive; any angle worked out from a zero direction would replace it.
    target.localPosition = {0, 0, 0};
    cam.gameObject().localEulerAngles = {0, 90, 0};
    app.Step();
    EXPECT_NEAR(cam.gameObject().localEulerAngles.y, 90, kTolerance) << "no direction to face";
    target.localPosition = {10, 0, 10};
    app.Step();
    EXPECT_NEAR(cam.gameObject().localEulerAngles.y, 45, kTolerance);
}

TEST(VirtualCamera, SwitchesBlendOverGameTime)
{
    Application app(TenthSecondFrames());
    CameraBrain& brain = MakeBrain();
    brain.defaultBlend = 1;
    MakeVcam("a", 10, {0, 0, 0});
    VirtualCamera& b = MakeVcam("b", 5, {10, 0, 0});
    // The first camera has to go live on its own before the switch, as a blend needs a view to
    // start from.
    app.Step();
    EXPECT_EQ(brain.gameObject().position().x, 0) << "the first camera is a cut";
    b.priority = 20;
    // Half of the one-second blend puts the view midway between 0 and 10. This does not pin the
    // blend's shape, since a symmetric curve passes the same point.
    app.RunFrames(5);
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_NEAR(brain.gameObject().position().x, 5, kTolerance);
    // At time scale 0 the blend holds its place midway and goes on from there afterwards.
    SetTimeScale(0);
    app.RunFrames(5);
    EXPECT_NEAR(brain.gameObject().position().x, 5, kTolerance);
    SetTimeScale(1);
    // Half a second is left, which is five frames; the sixth keeps the check clear of rounding in
    // the summed time.
    app.RunFrames(6);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_NEAR(brain.gameObject().position().x, 10, kTolerance);
}

TEST(VirtualCamera, ABrainThatIgnoresTheTimeScaleBlendsInRealTime)
{
    Application app(TenthSecondFrames());
    CameraBrain& brain = MakeBrain();
    brain.defaultBlend = 1;
    brain.ignoreTimeScale = true;
    MakeVcam("a", 10, {0, 0, 0});
    // This step makes the first camera live, so the second one arrives through a blend and not as
    // the opening cut.
    app.Step();
    MakeVcam("b", 20, {10, 0, 0});
    SetTimeScale(0);
    app.RunFrames(5);
    EXPECT_NEAR(brain.gameObject().position().x, 5, kTolerance);
}

TEST(VirtualCamera, ADestroyedLiveCameraHandsOverOrLeavesTheViewInPlace)
{
    Application app;
    CameraBrain& brain = MakeBrain();
    VirtualCamera& low = MakeVcam("low", 1, {1, 0, 0});
    VirtualCamera& high = MakeVcam("high", 9, {9, 0, 0});
    app.Step();
    Destroy(&high.gameObject());
    app.RunFrames(2);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &low);
    Destroy(&low.gameObject());
    app.RunFrames(2);
    // With no camera left the brain reports null and its object stays at x 1, where the last
    // camera had put it.
    EXPECT_EQ(brain.ActiveVirtualCamera(), nullptr);
    EXPECT_EQ(brain.gameObject().position().x, 1);
}

TEST(VirtualCamera, NoiseWobblesTheViewButNotThePlace)
{
    Application app(TenthSecondFrames());
    CameraBrain& brain = MakeBrain();
    VirtualCamera& cam = MakeVcam("shake", 10, {3, 0, 0});
    cam.noiseAmplitudeGain = 1;
    cam.noiseFrequencyGain = 2.5f;
    float largest = 0;
    for (int i = 0; i < 20; ++i) {
        app.Step();
        EXPECT_EQ(brain.gameObject().position().x, 3);
        // The angle is read as signed, so a small swing the other way counts by its size and is
        // not seen as nearly 360 degrees.
        largest = std::max(largest, std::abs(brain.gameObject().localEulerAngles.x));
    }
    // The lower bound shows that the view really shakes, the upper one that the swing stays within
    // the amplitude gain of 1.
    EXPECT_GT(largest, 0.5f);
    EXPECT_LE(largest, 1.0f);
    cam.noiseAmplitudeGain = 0;
    app.Step();
    EXPECT_EQ(brain.gameObject().localEulerAngles.x, 0);
}
