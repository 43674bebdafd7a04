/*
 * Checks how UI elements are placed on the screen, how widgets guard their values, and which
 * button a tap reaches. The tests build a small object tree with the helpers below, change one
 * thing through the public calls, then compare rects, states or the buttons that the hit tests
 * report. Each test makes its own Application before it creates objects, so nothing set up in one
 * tree is carried into another. Hit tests list buttons from the back of the drawing order to the
 * front, and the last listed button that contains the point wins.
 */
#include "platform/engine/Application.h"
#include "platform/engine/Ui.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Engine;

namespace {
// Adds the RectTransform and sets all five inputs of its placement, so no test leans on the
// component's defaults. Call it once per object, since it adds a component rather than looking for
// an existing one. The returned reference belongs to the object.
RectTransform& AddRect(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size)
{
    auto& r = o.AddComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
}

/// A full-screen canvas to put widgets on.
GameObject& MakeCanvas()
{
    auto& canvas = CreateGameObject("Canvas");
    // Anchors at opposite corners with a zero sizeDelta make the rect exactly as large as what it
    // nests in, which for a root object is the whole screen.
    AddRect(canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    return canvas;
}

// With both anchors and the pivot at zero, the rect given is simply an offset from the parent's
// top-left corner plus a fixed size. A button at {100, 0, 100, 100} in a panel placed at (10, 20)
// therefore lands at (110, 20) on the screen. When the parent has no RectTransform, the nearest
// one above it is used.
Button& MakeButton(const char* name, GameObject& parent, Rect at)
{
    auto& o = CreateGameObject(name, &parent);
    AddRect(o, {0, 0}, {0, 0}, {0, 0}, {at.x, at.y}, {at.width, at.height});
    return o.AddComponent<Button>();
}
} // namespace

// The size is the anchor span plus sizeDelta, and the pivot is the point of the element that sits
// on the anchored position. Y grows downwards.
TEST(RectTransform, PlacesElementsByAnchorsPivotAndSize)
{
    Application app;
    const Rect parent{100, 200, 400, 800};
    struct Case
    {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        // For "stretched with margins" the width is 400 - 40 = 360 and the height 800 - 80 = 720.
        // The centre stays at (300, 600), so the corner is (300 - 180, 600 - 360) = (120, 240).
        // For the bottom-right case the corner (500, 1000) moves by -10 each way, and the full
        // size is then taken off, giving (390, 940).
        Rect expected;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 50}, {250, 575, 100, 50}},
        {"top-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {110, 220, 100, 50}},
        {"bottom-right, pivot there", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {390, 940, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-40, -80}, {120, 240, 360, 720}},
        {"stretched across the top", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 60}, {100, 205, 400, 60}},
    };
    auto& o = CreateGameObject("widget");
    auto& r = o.AddComponent<RectTransform>();
    for (auto c : cases) {
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.position;
        r.sizeDelta = c.size;
        // The parent rect is passed in, so the result depends on neither the hierarchy nor the
        // screen size. One component serves all cases because each of them overwrites all five
        // fields.
        EXPECT_EQ(r.RectIn(parent), c.expected) << c.what;
    }
}

TEST(RectTransform, ScreenRectsNestInsideTheScreen)
{
    Application app;
    Screen::Get().width = 1000;
    Screen::Get().height = 2000;
    auto& canvas = MakeCanvas();
    auto& holder = CreateGameObject("no rect", &canvas); // skipped: the child nests in the canvas
    auto& panel = CreateGameObject("panel", &holder);
    // The anchors span the lower half of the canvas: from y = 0.5 * 2000 = 1000 down to 2000, at
    // full width.
    AddRect(panel, {0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {}, {});
    auto& label = CreateGameObject("label", &panel);
    // The anchor is the middle of the panel's top edge, (500, 1000). Half of the width 200 goes to
    // the left of it and the offset 10 is added below it, which gives (400, 1010).
    auto& r = AddRect(label, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {200, 100});
    EXPECT_EQ(canvas.GetComponent<RectTransform>()->ScreenRect(), (Rect{0, 0, 1000, 2000}));
    EXPECT_EQ(panel.GetComponent<RectTransform>()->ScreenRect(), (Rect{0, 1000, 1000, 1000}));
    EXPECT_EQ(r.ScreenRect(), (Rect{400, 1010, 200, 100}));
}

TEST(Image, FillAmountStaysWithinZeroAndOne)
{
    Application app;
    auto& image = CreateGameObject("bar").AddComponent<Image>();
    struct Case
    {
        // Values beyond the range end at the nearer limit, and NaN, which compares with nothing,
        // must still leave a usable fill of 1.
        float set, expected;
    } cases[] = {{0.4f, 0.4f},
                 {-0.5f, 0},
                 {1.5f, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 1},
                 {std::numeric_limits<float>::infinity(), 1}};
    for (auto c : cases) {
        // Each case starts from a full bar, so a setter that ignored its input would show 1 and
        // not the result of the case before.
        image.SetFillAmount(1);
        image.SetFillAmount(c.set);
        EXPECT_EQ(image.fillAmount(), c.expected) << c.set;
    }
}

TEST(Image, NativeSizeComesFromTheSpriteAtlas)
{
    Application app;
    auto& o = CreateGameObject("emoji");
    auto& rect = o.AddComponent<RectTransform>();
    auto& image = o.AddComponent<Image>();
    SpriteAtlas::Get().SetSize("emoji_happy", {128, 96});
    image.sprite = "emoji_happy";
    EXPECT_TRUE(image.SetNativeSize());
    EXPECT_EQ(rect.sizeDelta, (Vec2{128, 96}));
    image.sprite = "emoji_unknown";
    // An unknown sprite must be refused without touching the rect: the size from the first sprite
    // stays and the log names the missing one.
    EXPECT_FALSE(image.SetNativeSize());
    EXPECT_EQ(rect.sizeDelta, (Vec2{128, 96}));
    EXPECT_TRUE(app.Logger().Contains("sprite 'emoji_unknown' is not in the sprite atlas"));
}

// A change is announced after clamping and only if the clamped value differs from the current one.
// So 25 is heard as 10, the second 4 and the 30 are silent, and SetValueWithoutNotify(2) moves the
// value without telling anyone.
TEST(Slider, ValueStaysInRangeAndChangesAreAnnounced)
{
    Application app;
    auto& slider = CreateGameObject("volume").AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    std::vector<float> heard;
    slider.onValueChanged.Subscribe([&](float v) { heard.push_back(v); });
    slider.SetValue(4);
    slider.SetValue(4);
    slider.SetValue(25);
    slider.SetValue(30); // still 10: no change
    slider.SetValueWithoutNotify(2);
    EXPECT_EQ(heard, (std::vector<float>{4, 10}));
    slider.maxValue = 1; // narrowing the range narrows the value
    EXPECT_EQ(slider.value(), 1);
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    // 0.26 of the range 0 to 10 is 2.6, which whole numbers round to 3. The normalized value is
    // then read back from the rounded value, 3 / 10 = 0.3, and not from the 0.26 that was set.
    slider.SetNormalizedValue(0.26f);
    EXPECT_EQ(slider.value(), 3);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.3f);
}

TEST(Button, PressFiresOnlyWhenItCanBePressed)
{
    Application app;
    auto& canvas = MakeCanvas();
    auto& group = canvas.AddComponent<CanvasGroup>();
    Button& button = MakeButton("play", canvas, {0, 0, 100, 100});
    int clicks = 0;
    button.onClick.Subscribe([&] { ++clicks; });

    struct Case
    {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and get the
        // button and the group as arguments.
        void (*lock)(Button&, CanvasGroup&);
    } cases[] = {
        {"not interactable", [](Button& b, CanvasGroup&) { b.interactable = false; }},
        {"disabled", [](Button& b, CanvasGroup&) { b.SetEnabled(false); }},
        {"inactive", [](Button& b, CanvasGroup&) { b.gameObject().SetActive(false); }},
        {"parent inactive", [](Button& b, CanvasGroup&) { b.gameObject().parent()->SetActive(false); }},
        {"group locked", [](Button&, CanvasGroup& g) { g.interactable = false; }},
    };
    for (auto c : cases) {
        c.lock(button, group);
        EXPECT_FALSE(button.Press()) << c.what;
        // Every lock is undone after each case, whichever one was used. Otherwise a later case
        // could be refused because of an earlier lock and prove nothing about its own.
        button.interactable = true;
        button.SetEnabled(true);
        button.gameObject().SetActive(true);
        canvas.SetActive(true);
        group.interactable = true;
    }
    EXPECT_EQ(clicks, 0);
    // This press goes through only if all the locks above were really lifted, which also shows
    // that the refusals came from them.
    EXPECT_TRUE(button.Press());
    EXPECT_EQ(clicks, 1);
}

TEST(Button, LooksPressedBrieflyAndDisabledWhenLocked)
{
    Application app; // frames of 1/60 s
    auto& canvas = MakeCanvas();
    Button& button = MakeButton("play", canvas, {0, 0, 100, 100});
    EXPECT_EQ(button.state(), SelectionState::Normal);
    button.Press();
    EXPECT_EQ(button.state(), SelectionState::Pressed);
    // Five frames are about 0.083 s and the two after them bring it to about 0.117 s, so the
    // pressed look has to end between those two times. A change to its duration has to stay in
    // that window or change these counts.
    app.RunFrames(5);
    EXPECT_EQ(button.state(), SelectionState::Pressed);
    app.RunFrames(2); // just past the pressed look
    EXPECT_EQ(button.state(), SelectionState::Normal);
    button.interactable = false;
    EXPECT_EQ(button.state(), SelectionState::Disabled);
}

// The buttons overlap on purpose: front and toast both lie inside the area of back, and child
// covers its top-left corner. Each point is thus contested, and the drawing order has to decide.
TEST(UiHit, TheTopMostReachableButtonTakesTheTap)
{
    Application app;
    auto& canvas = MakeCanvas();
    Button& back = MakeButton("back", canvas, {0, 0, 500, 500});
    Button& front = MakeButton("front", canvas, {100, 100, 100, 100});
    Button& child = MakeButton("child", back.gameObject(), {0, 0, 50, 50});
    auto& overlay = CreateGameObject("overlay");
    KeepAcrossScenes(overlay);
    AddRect(overlay, {0, 0}, {1, 1}, {0, 0}, {}, {});
    Button& toast = MakeButton("toast", overlay, {400, 400, 100, 100});

    EXPECT_EQ(UiHit::ButtonAt({150, 150}), &front) << "a later sibling draws over an earlier one";
    EXPECT_EQ(UiHit::ButtonAt({10, 10}), &child) << "a child draws over its parent";
    EXPECT_EQ(UiHit::ButtonAt({300, 300}), &back);
    EXPECT_EQ(UiHit::ButtonAt({450, 450}), &toast) << "objects kept across loads draw on top";
    EXPECT_EQ(UiHit::ButtonAt({900, 900}), nullptr);

    // A button that can't be pressed doesn't swallow the tap: it falls through to back, which lies
    // under the same point.
    front.interactable = false;
    EXPECT_EQ(UiHit::ButtonAt({150, 150}), &back);
    front.interactable = true;
    front.gameObject().SetActive(false);
    EXPECT_EQ(UiHit::ButtonAt({150, 150}), &back);
    front.gameObject().SetActive(true);
    // The group sits on the canvas above both front and back, so neither of them is left at this
    // point.
    canvas.AddComponent<CanvasGroup>().blocksRaycasts = false;
    EXPECT_EQ(UiHit::ButtonAt({150, 150}), nullptr);
}

// A button is listed only if every enabled group from its own object up to the root lets it
// through. An enabled group with ignoreParentGroups ends that walk, so what stands above it no
// longer counts.
TEST(UiHit, EveryGroupOverAButtonHasItsSay)
{
    Application app;
    auto& canvas = MakeCanvas();
    auto& outer = canvas.AddComponent<CanvasGroup>();
    auto& holder = CreateGameObject("holder", &canvas); // no rect: what is below nests in the canvas
    auto& panel = CreateGameObject("panel", &holder);
    AddRect(panel, {0, 0.5f}, {1, 1}, {0, 0}, {10, 20}, {});
    auto& inner = panel.AddComponent<CanvasGroup>();
    MakeButton("a", panel, {0, 0, 100, 100});
    MakeButton("b", panel, {100, 0, 100, 100});
    MakeButton("c", holder, {0, 0, 50, 50});
    struct Case
    {
        const char* what;
        // Button c is outside the panel and answers to the canvas group alone. That is why a
        // locked canvas with an ignoring panel leaves "a b ", while a locked panel leaves "c "
        // whether it ignores the canvas or not.
        bool outerInteractable, outerBlocks, innerInteractable, innerIgnoresParents, innerEnabled;
        const char* expected;
    } cases[] = {
        {"all open", true, true, true, false, true, "a b c "},
        {"the canvas locked", false, true, true, false, true, ""},
        {"the canvas lets no taps through", true, false, true, false, true, ""},
        {"the panel ignores the canvas", false, false, true, true, true, "a b "},
        {"a disabled group ignores nothing", false, true, true, true, false, ""},
        {"the panel locked", true, true, false, false, true, "c "},
        {"the panel locked, ignoring the canvas", true, true, false, true, true, "c "},
    };
    for (auto c : cases) {
        outer.interactable = c.outerInteractable;
        outer.blocksRaycasts = c.outerBlocks;
        inner.interactable = c.innerInteractable;
        inner.ignoreParentGroups = c.innerIgnoresParents;
        inner.SetEnabled(c.innerEnabled);
        std::vector<UiHit::Target> targets;
        UiHit::Targets(targets);
        std::string names;
        for (auto& t : targets) {
            names += t.button->gameObject().name() + " ";
            // The listed rect must agree with what the transform works out itself, here through
            // the holder that has no rect of its own.
            EXPECT_EQ(t.rect, t.button->GetComponent<RectTransform>()->ScreenRect()) << c.what;
            EXPECT_TRUE(t.button->IsInteractable()) << c.what;
        }
        EXPECT_EQ(names, c.expected) << c.what;
    }
}

TEST(UiHit, ATapPressesTheButtonUnderIt)
{
    Application app;
    auto& canvas = MakeCanvas();
    Button& play = MakeButton("play", canvas, {0, 0, 100, 100});
    int clicks = 0;
    play.onClick.Subscribe([&] { ++clicks; });
    EXPECT_EQ(UiHit::Tap({50, 50}), &play);
    // A tap beside the button returns null and presses nothing, so the count stays at the one
    // click from the first tap.
    EXPECT_EQ(UiHit::Tap({150, 50}), nullptr);
    EXPECT_EQ(clicks, 1);
}

TEST(UiHit, TargetsFollowTheHierarchyAsItIsNow)
{
    Application app;
    auto& canvas = MakeCanvas();
    Button& a = MakeButton("a", canvas, {0, 0, 100, 100});
    Button& b = MakeButton("b", canvas, {0, 0, 100, 100});
    auto& panel = CreateGameObject("panel", &canvas);
    AddRect(panel, {0, 0}, {1, 1}, {0, 0}, {}, {});
    panel.SetActive(false);
    Button& hidden = MakeButton("hidden", panel, {0, 0, 100, 100}); // wakes only when shown
    // Asks for the targets afresh at each call and joins their names from back to front, so the
    // last name is the button drawn on top.
    auto names = [] {
        std::vector<UiHit::Target> targets;
        UiHit::Targets(targets);
        std::string out;
        for (auto& t : targets) out += t.button->gameObject().name() + " ";
        return out;
    };

    EXPECT_EQ(names(), "a b ");
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), &b);
    b.gameObject().SetAsFirstSibling();
    EXPECT_EQ(names(), "b a ") << "sibling order as it is now, not creation order";
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), &a);
    b.SetEnabled(false);
    EXPECT_EQ(names(), "a ") << "a disabled button takes no taps";
    b.SetEnabled(true);
    EXPECT_EQ(names(), "b a ");
    panel.SetActive(true);
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), &hidden);
    // The hidden button fills the same square as its panel's corner, so a keeps its place on the
    // screen and only its depth in the drawing order changes.
    a.gameObject().SetParent(&hidden.gameObject());
    EXPECT_EQ(names(), "b hidden a ");
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), &a) << "a child draws over its new parent";

    auto& later = CurrentWorld().CreateScene("Later", 1);
    CurrentWorld().SetActiveScene(later);
    auto& laterCanvas = MakeCanvas();
    Button& top = MakeButton("top", laterCanvas, {0, 0, 10, 10});
    EXPECT_EQ(UiHit::ButtonAt({5, 5}), &top) << "a later scene draws over an earlier one";

    // By now a hangs under hidden, which hangs under panel, so all of them leave the list at once.
    // The Step that follows carries out the destruction, and the answer must be the same before
    // and after it.
    Destroy(&panel);
    EXPECT_EQ(names(), "b top ") << "nothing under an object being destroyed takes taps";
    app.Step();
    EXPECT_EQ(names(), "b top ");
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), &b);
}

TEST(UiHit, HitTestsInARowSeeButtonsWhereTheyAreNow)
{
    Application app;
    auto& canvas = MakeCanvas();
    Button& a = MakeButton("a", canvas, {0, 0, 100, 100});
    Button& b = MakeButton("b", canvas, {200, 0, 100, 100});
    auto& group = CreateGameObject("group", &canvas);
    AddRect(group, {0, 0}, {1, 1}, {0, 0}, {}, {});
    Button& c = MakeButton("c", group, {400, 0, 100, 100});
    EXPECT_EQ(UiHit::ButtonAt({250, 50}), &b);
    // The same buttons in the same order, one of them moved: its new place takes the tap.
    b.gameObject().GetComponent<RectTransform>()->anchoredPosition = {0, 0};
    EXPECT_EQ(UiHit::ButtonAt({250, 50}), nullptr);
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), &b);
    // The same buttons, their panel moved in front of the others' place in the drawing order.
    group.GetComponent<RectTransform>()->anchoredPosition = {-400, 0};
    // The group's offset of -400 brings c from x = 400 to 0, so all three buttons now cover the
    // same square. With the group first the order is c, a, b and b wins; the next two moves give
    // b, c, a and then a, b, c.
    group.SetAsFirstSibling();
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), &b) << "b draws over c now";
    b.gameObject().SetAsFirstSibling();
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), &a) << "a draws over b and c";
    a.gameObject().SetAsFirstSibling();
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), &c) << "c draws over a and b";
}

namespace {
/// Shows its object again from its own OnDisable, once.
class ShowsAgain : public Component
{
public:
    void OnDisable() override
    {
        if (done_) return;
        // The flag is set before the object is shown, so a call that comes back into this hook
        // meanwhile returns at once.
        done_ = true;
        gameObject().SetActive(true);
    }

private:
    bool done_ = false;
};
} // namespace

TEST(UiHit, AButtonShownAgainWhileItsPanelHidesCanStillBeTapped)
{
    // The engine gives no second OnEnable to what a hook re-activated during the deactivation.
    Application app;
    auto& canvas = MakeCanvas();
    auto& panel = CreateGameObject("panel", &canvas);
    AddRect(panel, {0, 0}, {1, 1}, {0, 0}, {}, {});
    panel.AddComponent<ShowsAgain>();
    Button& button = MakeButton("button", panel, {0, 0, 100, 100});
    panel.SetActive(false);
    ASSERT_TRUE(button.isActiveAndEnabled());
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), &button);
    // The hook has used up its one turn, so this time the panel stays hidden and its button must
    // leave the list.
    panel.SetActive(false);
    EXPECT_EQ(UiHit::ButtonAt({50, 50}), nullptr);
    panel.SetActive(true);
    std::vector<UiHit::Target> targets;
    UiHit::Targets(targets);
    EXPECT_EQ(targets.size(), 1u) << "listed once, however often it was shown";
}

TEST(UiHit, WhatOneHitTestLearntNeverOutlivesAChange)
{
    // Each case changes one thing after hit tests that saw the UI as it was; the next one
    // must see it as it is now: which buttons, in which order, at which rects.
    struct Fixture
    {
        GameObject* canvas;
        GameObject* panel;
        GameObject* other; // a second root canvas
        CanvasGroup* group;
        Button *a, *b, *c, *d;
    };
    // The expected names give the drawing order after the change. Where they stay "a b c d ", the
    // rects are what must follow: moving b under a takes it from (110, 20) to (100, 0), with the
    // order unchanged.
    struct Case
    {
        const char* what;
        void (*change)(Fixture&);
        const char* expected;
    } cases[] = {
        {"nothing changed", [](Fixture&) {}, "a b c d "},
        {"a rect changed", [](Fixture& f) { f.b->GetComponent<RectTransform>()->anchoredPosition = {700, 10}; }, "a b c d "},
        {"a rect resized", [](Fixture& f) { f.c->GetComponent<RectTransform>()->sizeDelta = {5, 5}; }, "a b c d "},
        {"the parent moved", [](Fixture& f) { f.panel->GetComponent<RectTransform>()->anchoredPosition = {33, 44}; }, "a b c d "},
        {"the parent drawn first", [](Fixture& f) { f.panel->SetAsFirstSibling(); }, "b c a d "},
        {"siblings swapped", [](Fixture& f) { f.c->gameObject().SetAsFirstSibling(); }, "a c b d "},
        {"a root drawn first", [](Fixture& f) { f.other->SetAsFirstSibling(); }, "d a b c "},
        {"a button moved to another parent", [](Fixture& f) { f.b->gameObject().SetParent(&f.a->gameObject()); }, "a b c d "},
        {"the parent deactivated", [](Fixture& f) { f.panel->SetActive(false); }, "a d "},
        {"the parent being destroyed", [](Fixture& f) { Destroy(f.panel); }, "a d "},
        {"a group locked", [](Fixture& f) { f.group->interactable = false; }, "a d "},
        {"a group lets no taps through", [](Fixture& f) { f.group->blocksRaycasts = false; }, "a d "},
        {"a group faded out", [](Fixture& f) { f.group->alpha = 0; }, "a b c d "}, // alpha decides no taps
        {"a group disabled", [](Fixture& f) {
             // The group is locked before it is disabled, so b and c would vanish if a disabled
             // group were still heeded.
             f.group->interactable = false;
             f.group->SetEnabled(false);
         }, "a b c d "},
        {"a button destroyed", [](Fixture& f) { Destroy(&f.b->gameObject()); }, "a c d "},
        {"a button's component destroyed", [](Fixture& f) { Destroy(f.c); }, "a b d "},
        {"a rect taken away", [](Fixture& f) { Destroy(f.a->GetComponent<RectTransform>()); }, "b c d "},
    };
    for (const auto& c : cases) {
        // A new world for each case, since a change such as a destroyed panel can't be undone for
        // the next one.
        Application app;
        Fixture f{};
        f.canvas = &MakeCanvas();
        f.a = &MakeButton("a", *f.canvas, {0, 0, 100, 100});
        f.panel = &CreateGameObject("panel", f.canvas);
        AddRect(*f.panel, {0, 0}, {1, 1}, {0, 0}, {10, 20}, {});
        f.group = &f.panel->AddComponent<CanvasGroup>();
        // Siblings enough that an index found once is worth keeping.
        for (int i = 0; i < 5; ++i) CreateGameObject("filler", f.panel);
        f.b = &MakeButton("b", *f.panel, {100, 0, 100, 100});
        f.c = &MakeButton("c", *f.panel, {200, 0, 100, 100});
        for (int i = 0; i < 5; ++i) CreateGameObject("filler");
        f.other = &MakeCanvas();
        f.d = &MakeButton("d", *f.other, {300, 300, 100, 100});
        std::vector<UiHit::Target> targets;
        // The first call may gather what the hit test needs and the second may reuse it, so the
        // change below meets remembered results as well as fresh ones.
        UiHit::Targets(targets);
        UiHit::Targets(targets);
        ASSERT_EQ(targets.size(), 4u) << c.what;
        c.change(f);
        // The first pass looks right after the change, while a destroyed object is still waiting
        // for the end of the frame. The second looks after a Step has removed it.
        for (int pass = 0; pass < 2; ++pass) {
            UiHit::Targets(targets);
            std::string names;
            for (auto& t : targets) {
                names += t.button->gameObject().name() + " ";
                EXPECT_EQ(t.rect, t.button->GetComponent<RectTransform>()->ScreenRect()) << c.what;
            }
            EXPECT_EQ(names, c.expected) << c.what;
            app.Step(); // what a destroy queued goes now, and the same must hold after
        }
    }
}
