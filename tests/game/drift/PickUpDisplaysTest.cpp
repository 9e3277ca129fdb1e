// The score pop-up, the star label, pick-up messages and homing objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/drift/PickUpManager.h"
#include "game/drift/addScore.h"
#include "game/drift/coinsCollected.h"
#include "game/drift/flytoPlayer.h"
#include "game/flow/Config.h"
#include "tests/game/drift/DriftFixture.h"

namespace game::test {
namespace {

// --- Score pop-up ---------------------------------------------------------------------------------

class ScorePopUp : public DriftFixture {
protected:
    // A pop-up on a canvas, created (and so coloured) once its settings are in.
    addScore* makePopUp(std::vector<engine::Color> colors, float speedMove, float speedAlpha,
                        engine::Color own = engine::Color::white()) {
        engine::GameObject* c = make("Canvas");
        c->addComponent<engine::Canvas>();
        popUp = make("PopUp");
        popUp->transform()->setParent(c->transform(), false);
        // Components added to an inactive object do not start until the setActive(true) at the
        // end. On an active object addScore would start at once, with no label, no colours and
        // both speeds still unset.
        popUp->setActive(false);
        rect = popUp->addComponent<engine::RectTransform>();
        // The tests measure the rise from this height of 120; a pop-up that started again from
        // zero would fail them.
        rect->anchoredPosition = {0.0f, 120.0f};
        text = popUp->addComponent<engine::Text>();
        text->color = own;
        group = popUp->addComponent<engine::CanvasGroup>();
        auto* p = popUp->addComponent<addScore>();
        p->tet = text;
        p->cvs = group;
        p->colors = std::move(colors);
        p->speedMove = speedMove;
        p->speedAlpha = speedAlpha;
        popUp->setActive(true);
        return p;
    }
    // These point at the parts of the latest pop-up. Another call of makePopUp overwrites them,
    // while the earlier pop-up stays in the world.
    engine::GameObject* popUp = nullptr;
    engine::RectTransform* rect = nullptr;
    engine::Text* text = nullptr;
    engine::CanvasGroup* group = nullptr;
};

TEST_F(ScorePopUp, ShowsThePlusScore) {
    addScore* p = makePopUp({}, 0.0f, 0.0f);
    // No frame is stepped between this call and the check, so AddScore itself has to write the
    // label.
    p->AddScore(25);
    EXPECT_EQ(text->text, "+25");
}

TEST_F(ScorePopUp, TakesOneOfItsColours) {
    const std::vector<engine::Color> palette = {engine::Color::red(), engine::Color::green(),
                                                engine::Color::blue()};
    std::vector<bool> seen(palette.size(), false);
    // The colour is drawn while makePopUp switches the object on, so the seed has to be set before
    // that call. Fixed seeds 1 to 40 give the same draws on every run, and together they must
    // reach all three colours.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        engine::Random::initState(seed);
        makePopUp(palette, 0.0f, 0.0f);
        auto it = std::find(palette.begin(), palette.end(), text->color);
        // This has to stop the test before the next line: for a colour outside the palette the
        // iterator is end(), which would give index 3 into a vector of three flags.
        ASSERT_NE(it, palette.end()) << "seed " << seed;
        seen[static_cast<size_t>(it - palette.begin())] = true;
    }
    EXPECT_EQ(seen, std::vector<bool>(palette.size(), true)) << "every colour can come up";
}

TEST_F(ScorePopUp, WithoutColoursKeepsItsOwnColourAndStillRises) {
    // Gold differs from the default white of makePopUp, so a label reset to white would be
    // noticed.
    const engine::Color gold{1.0f, 0.8f, 0.1f, 1.0f};
    addScore* p = makePopUp({}, 64.0f, 0.0f, gold);
    EXPECT_EQ(text->color, gold);
    // The component has taken over the anchored height when it started, before any frame has run.
    EXPECT_FLOAT_EQ(p->y, 120.0f);
    // 64 units a second times 1/64 s is exactly 1 unit a frame, so four frames lead from 120 to
    // 124. Powers of two keep the sums free of rounding.
    step(4, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 124.0f);
}

TEST_F(ScorePopUp, RisesAndFadesThenRemovesItself) {
    addScore* p = makePopUp({engine::Color::yellow()}, 64.0f, 2.0f);
    // Sixteen frames of 1/64 s make 0.25 s: the rise is 64 * 0.25 = 16, giving 136, and the fade
    // is 2 * 0.25 = 0.5, which leaves half of the alpha of 1.
    step(16, 1.0f / 64.0f); // a quarter second
    EXPECT_FLOAT_EQ(p->y, 136.0f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 136.0f) << "the label is seen to rise";
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    step(16, 1.0f / 64.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    // The raw popUp pointer must not be used once the object is gone. The Ref can still be asked
    // and turns false after the removal.
    engine::Ref<engine::GameObject> handle(popUp);
    EXPECT_TRUE(handle) << "removed on the frame after it became clear";
    step(1, 1.0f / 64.0f);
    EXPECT_FALSE(handle) << "removed";
}

TEST_F(ScorePopUp, NoFadeSpeedNeverFadesNorGoes) {
    makePopUp({engine::Color::yellow()}, 10.0f, 0.0f);
    // Ten seconds of frames. With a fade speed of 0 the alpha stays at 1, so the point at which
    // the pop-up removes itself is not reached.
    step(600, 1.0f / 60.0f);
    EXPECT_FALSE(popUp->isDestroyed());
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

TEST_F(ScorePopUp, OutsideACanvasRisesInTheWorld) {
    // This object has neither a canvas above it nor a RectTransform, so the rise has to show in
    // the world position instead of in an anchored one.
    engine::GameObject* go = make("WorldPopUp");
    go->setActive(false);
    go->transform()->setPosition({3.0f, 2.0f, -1.0f});
    auto* g = go->addComponent<engine::CanvasGroup>();
    auto* p = go->addComponent<addScore>();
    p->cvs = g;
    p->speedMove = 4.0f;
    go->setActive(true);
    // 4 units a second for 0.25 s is 1 unit: y goes from 2 to 3, while x and z must stay as they
    // were.
    step(16, 1.0f / 64.0f);
    const engine::Vector3 at = go->transform()->position();
    EXPECT_FLOAT_EQ(at.x, 3.0f);
    EXPECT_FLOAT_EQ(at.y, 3.0f);
    EXPECT_FLOAT_EQ(at.z, -1.0f);
}

// --- Star label ----------------------------------------------------------------------------------

struct StarCase {
    // The balance to show; it may be negative.
    int stars;
    // Index into the label's pos list, from 0 to 3.
    int slot;
};

// GoogleTest finds this overload through the namespace of StarCase and uses it to describe the
// parameter in its output; without it the struct would be printed as raw bytes.
void PrintTo(const StarCase& c, std::ostream* os) {
    *os << c.stars << " stars";
}

class StarLabel : public DriftFixture, public ::testing::WithParamInterface<StarCase> {};

TEST_P(StarLabel, MovesToTheAnchorForItsDigits) {
    engine::GameObject* holder = make("Stars");
    auto* label = holder->addComponent<coinsCollected>();
    engine::GameObject* textObject = make("StarText");
    label->texto = textObject->addComponent<engine::Text>();
    std::vector<engine::Transform*> anchors;
    for (int i = 0; i < 4; ++i) {
        engine::GameObject* a = make("Anchor" + std::to_string(i));
        // Anchor i stands at x = 10 * (i + 1), so the four are told apart by x alone. Even slot 0,
        // at x = 10, is away from the origin.
        a->transform()->setPosition({10.0f * static_cast<float>(i + 1), 5.0f, 0.0f});
        anchors.push_back(a->transform());
        label->pos.push_back(a->transform());
    }
    // The balance is shared static state which the label reads for itself; the frame stepped next
    // is what brings text and position up to date. For 100 stars the text is "100" and the place
    // is that of slot 2, at x = 30.
    Config::stars = GetParam().stars;
    step();
    EXPECT_EQ(label->texto->text, std::to_string(GetParam().stars));
    const engine::Vector3 at = textObject->transform()->position();
    const engine::Vector3 want = anchors[static_cast<size_t>(GetParam().slot)]->position();
    EXPECT_FLOAT_EQ(at.x, want.x);
    EXPECT_FLOAT_EQ(at.y, want.y);
}

// The values sit on both sides of each change of place: 9 and 10, 99 and 100, 999 and 1000. The
// text "-4" has two characters yet belongs to slot 0, so length alone does not decide, and six
// digits still use the last slot.
INSTANTIATE_TEST_SUITE_P(Balances, StarLabel,
                         ::testing::Values(StarCase{0, 0}, StarCase{9, 0}, StarCase{-4, 0}, StarCase{10, 1},
                                           StarCase{99, 1}, StarCase{100, 2}, StarCase{999, 2},
                                           StarCase{1000, 3}, StarCase{250000, 3}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // minus sign is spelled out: -4 becomes "minus4_at_pos0".
                             return (info.param.stars < 0 ? "minus" + std::to_string(-info.param.stars)
                                                          : std::to_string(info.param.stars)) +
                                    "_at_pos" + std::to_string(info.param.slot);
                         });

class StarLabelOnCanvas : public DriftFixture {};

TEST_F(StarLabelOnCanvas, LandsOnTheAnchorOnScreen) {
    engine::GameObject* c = make("Canvas");
    c->addComponent<engine::Canvas>();
    auto uiObject = [&](const std::string& name, engine::Vector2 anchor, engine::Vector2 at) {
        engine::GameObject* go = make(name);
        go->transform()->setParent(c->transform(), false);
        auto* rt = go->addComponent<engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = anchor;
        rt->anchoredPosition = at;
        rt->sizeDelta = {40.0f, 20.0f};
        return rt;
    };
    // The label hangs from corner {1, 1} and its targets from the middle {0.5, 0.5}. Copying an
    // anchored position from one to the other would therefore land somewhere else on screen.
    engine::RectTransform* labelRect = uiObject("StarText", {1.0f, 1.0f}, {-30.0f, -30.0f});
    auto* text = labelRect->gameObject()->addComponent<engine::Text>();
    auto* label = c->addComponent<coinsCollected>();
    label->texto = text;
    std::vector<engine::RectTransform*> anchors;
    for (int i = 0; i < 4; ++i) {
        // Anchors laid out from another corner: only their place on screen matters.
        anchors.push_back(
            uiObject("Anchor" + std::to_string(i), {0.5f, 0.5f}, {20.0f * static_cast<float>(i), 50.0f}));
        label->pos.push_back(anchors.back()->transform());
    }
    // One label goes through all the rounds, so each move starts from where the last one ended and
    // not from a fresh layout.
    for (auto [stars, slot] : {std::pair{7, 0}, std::pair{10, 1}, std::pair{1000, 3}}) {
        Config::stars = stars;
        step();
        const engine::Rect got = labelRect->screenRect();
        const engine::Rect want = anchors[static_cast<size_t>(slot)]->screenRect();
        // Centres are compared on screen, in the one space that both rectangles share. The small
        // tolerance takes up rounding in the conversion.
        EXPECT_NEAR(got.x + got.width / 2, want.x + want.width / 2, 1e-3f) << stars;
        EXPECT_NEAR(got.y + got.height / 2, want.y + want.height / 2, 1e-3f) << stars;
    }
}

// --- Pick-up messages ----------------------------------------------------------------------------

struct PickCase {
    int id;
    const char* message; // null: nothing is shown
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << "id " << c.id;
}

class PickUpMessages : public DriftFixture, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickUpMessages, ShowsTheMessageOfThePickUp) {
    engine::GameObject* hud = make("Hud");
    engine::GameObject* templ = make("PickText");
    templ->transform()->setParent(hud->transform(), false);
    // Position, scale, font size and style are all given unusual values, so a copy that fell back
    // to defaults would be noticed.
    templ->transform()->setLocalPosition({1.0f, 2.0f, 0.0f});
    templ->transform()->setLocalScale({2.0f, 2.0f, 1.0f});
    templ->setActive(false);
    auto* text = templ->addComponent<engine::Text>();
    text->text = "template";
    text->fontSize = 31;
    text->fontStyle = engine::Text::FontStyle::Bold;
    auto* manager = make("PickUps")->addComponent<PickUpManager>();
    manager->textPick = templ;
    // Counted after the whole setup, so that a difference can come only from showPick.
    const size_t before = world->objects().size();

    manager->showPick(GetParam().id);

    if (!GetParam().message) {
        EXPECT_EQ(world->objects().size(), before) << "nothing is created";
        return;
    }
    // Child 0 is the template and child 1 the copy, so the message is created under the template's
    // parent. The assertion also guards the getChild(1) that follows.
    ASSERT_EQ(hud->transform()->childCount(), 2);
    engine::GameObject* copy = hud->transform()->getChild(1)->gameObject();
    auto* shown = copy->getComponent<engine::Text>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, GetParam().message);
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(shown->fontSize, 31);
    EXPECT_EQ(shown->fontStyle, engine::Text::FontStyle::Bold);
    EXPECT_FLOAT_EQ(copy->transform()->localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(copy->transform()->localPosition().y, 2.0f) << "beside the template";
    EXPECT_FALSE(templ->activeSelf()) << "the template stays hidden";
    // The message goes into the copy; writing it into the template would change what later copies
    // start from.
    EXPECT_EQ(text->text, "template");
}

// Ids 3 and -1 lie just outside the two ends of the known range 0 to 2 and must be ignored without
// creating an object.
INSTANTIATE_TEST_SUITE_P(Ids, PickUpMessages,
                         ::testing::Values(PickCase{0, "Pick Up Ammo"}, PickCase{1, "Pick Up Health"},
                                           PickCase{2, "Pick Up Coin"}, PickCase{3, nullptr},
                                           PickCase{-1, nullptr}),
                         [](const auto& info) {
                             return "id" + (info.param.id < 0 ? "Minus" + std::to_string(-info.param.id)
                                                              : std::to_string(info.param.id));
                         });

// --- Homing --------------------------------------------------------------------------------------

class Homing : public DriftFixture {};

TEST_F(Homing, FliesAFixedDistancePerPhysicsStepTowardThePlayer) {
    engine::GameObject* player = make("Player");
    player->transform()->setPosition({0.0f, 0.0f, 10.0f});
    engine::GameObject* coin = make("Coin");
    coin->setActive(false);
    coin->transform()->setPosition({0.0f, 0.0f, 0.0f});
    auto* fly = coin->addComponent<flytoPlayer>();
    // This is a distance per physics step, not per second: four steps give 4 * 0.5 = 2.0, and the
    // slow frame adds 5 * 0.5 = 2.5, which makes 4.5. The player, 10 units away, is not reached.
    fly->SpeedFly = 0.5f;
    coin->setActive(true);
    // The test never assigns Player. The component has found it by the time activation returns,
    // which is why the player is made before the coin is switched on.
    EXPECT_EQ(fly->Player.get(), player->transform());

    step(4, 0.02f); // one physics step a frame
    EXPECT_NEAR(coin->transform()->position().z, 2.0f, 1e-4f);
    step(1, 0.1f); // one slow frame: five physics steps, five moves
    EXPECT_NEAR(coin->transform()->position().z, 4.5f, 1e-4f);
    EXPECT_NEAR(coin->transform()->forward().z, 1.0f, 1e-4f) << "faces the player";
}

TEST_F(Homing, WithoutAPlayerStaysStill) {
    engine::GameObject* coin = make("Coin");
    coin->transform()->setPosition({1.0f, 2.0f, 3.0f});
    auto* fly = coin->addComponent<flytoPlayer>();
    fly->SpeedFly = 0.5f;
    // Fifty physics steps at 0.5 would carry the coin 25 units, so any stray motion would be plain
    // to see.
    step(50, 0.02f);
    const engine::Vector3 at = coin->transform()->position();
    EXPECT_FLOAT_EQ(at.x, 1.0f);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    EXPECT_EQ(fly->Player.get(), nullptr);
}

} // namespace
} // namespace game::test
