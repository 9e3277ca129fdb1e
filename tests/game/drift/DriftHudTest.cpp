// The drift HUD template the maps use: its scorer is wired to its own gauge, labels, pop-ups and
// sound, and its tuning makes long slides pay and chained slides reach "4X".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/drift/DriftFixture.h"

namespace game::test {
namespace {

// Checks the HUD template itself instead of one assembled in code: each test instantiates
// "drifthud", replaces its wheel flags with a scripted count and runs 60 frames a second. slide()
// builds up gauge and score, settle() runs on until the drift is closed, and the tests then read
// coins, labels, pop-ups and sound. The template keeps its own tuning, so score limits are given
// as ranges, while payouts are computed from the score actually reached.
constexpr float kFrame = 1.0f / 60.0f;

class DriftHud : public DriftFixture {
protected:
    void SetUp() override {
        DriftFixture::SetUp();
        engine::Resources::setSearchPaths({sourceContent(), generatedContent()});
        root = engine::Resources::instantiate("drifthud");
        ASSERT_NE(root, nullptr);
        scorer = root->getComponent<DriftAmount>();
        ASSERT_NE(scorer, nullptr);
        // Wheels count from 0, so a slidingWheels of 4 makes wheels 0 to 3 slide. The lambda reads
        // the member when called, so a test changes the flags just by assigning it.
        scorer->slidingSource = [this](int wheel) { return wheel < slidingWheels; };
    }

    // Slides for `seconds`, then lets the gauge drain until the drift is settled.
    void slide(float seconds) {
        slidingWheels = 4;
        // Adding 0.5 rounds to the nearest frame: 0.5 s is 30 frames even if the division lands
        // slightly under.
        step(static_cast<int>(seconds / kFrame + 0.5f), kFrame);
        // No frame runs after the flags clear, so gauge and score still stand as the slide left
        // them. A caller can read them, slide on without a break, or step to start the drain.
        slidingWheels = 0;
    }
    void settle() {
        // At most 600 frames, 10 s, so a drift that does not close fails the assertion instead of
        // hanging the run.
        for (int i = 0; i < 600 && !scorer->stopCalculate; ++i)
            step(1, kFrame);
        ASSERT_TRUE(scorer->stopCalculate);
    }
    std::vector<engine::GameObject*> popUps() const {
        std::vector<engine::GameObject*> out;
        engine::GameObject* templ = scorer->addText->gameObject();
        // Pop-ups are copies placed beside the template under the same name, so the template
        // itself is left out by pointer, and copies already marked destroyed do not count.
        for (engine::Transform* t : templ->transform()->parent()->children())
            if (t->gameObject() != templ && t->gameObject()->name() == templ->name() &&
                !t->gameObject()->isDestroyed())
                out.push_back(t->gameObject());
        return out;
    }

    engine::GameObject* root = nullptr;
    DriftAmount* scorer = nullptr;
};

TEST_F(DriftHud, IsTheDriftingObjectWiredToItsOwnDisplays) {
    EXPECT_EQ(root->name(), "Drifting");
    EXPECT_EQ(engine::GameObject::find("Drifting"), root) << "the wheels and the car find it by name";
    ASSERT_NE(scorer->driftCanvas.get(), nullptr);
    EXPECT_NE(scorer->driftCanvas->getComponent<engine::Canvas>(), nullptr);
    ASSERT_NE(scorer->driftWheel.get(), nullptr);
    EXPECT_EQ(scorer->driftWheel->type, engine::UiImage::Type::Filled);
    EXPECT_EQ(scorer->driftWheel->fillMethod, engine::UiImage::FillMethod::Radial360);
    ASSERT_NE(scorer->driftXText.get(), nullptr);
    EXPECT_EQ(scorer->driftXText->text, "1X");
    EXPECT_EQ(scorer->MultimleScore, 1);
    EXPECT_NE(scorer->driftXText->getComponent<TextPunch>(), nullptr);
    ASSERT_NE(scorer->addText.get(), nullptr);
    EXPECT_FALSE(scorer->addText->gameObject()->activeSelf()) << "the pop-up template waits hidden";
    EXPECT_NE(scorer->addText->getComponent<addScore>(), nullptr);
    ASSERT_NE(scorer->sfx.get(), nullptr);
    EXPECT_NE(scorer->sfx->audios.get(), nullptr);
    ASSERT_NE(scorer->driftCoins.get(), nullptr);
    EXPECT_NE(scorer->driftText.get(), nullptr);
    EXPECT_GE(scorer->goDrift.size(), 4u);
    EXPECT_GE(scorer->wheels.size(), 4u);
    for (auto* t : {scorer->driftCoins.get(), scorer->driftText.get(), scorer->driftXText.get()})
        EXPECT_TRUE(t->transform()->isChildOf(root->transform())) << t->gameObject()->name();
}

TEST_F(DriftHud, ALongSlidePaysAFewHundredPoints) {
    slide(6.0f);
    // Taken before settling, as the payout is a tenth of this score with the fraction cut: 347.5
    // would pay 34. The store starts empty, so the balance equals the payout.
    const float score = scorer->addScore;
    EXPECT_GE(score, 200.0f);
    EXPECT_LT(score, 1000.0f);
    settle();
    const int paid = static_cast<int>(score / 10.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("coins"), paid);
    EXPECT_EQ(scorer->driftCoins->text, std::to_string(paid));
    auto shown = popUps();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->getComponent<engine::Text>()->text, std::to_string(paid));
    EXPECT_TRUE(scorer->sfx->audios->isPlaying()) << "the payout sound plays";
}

TEST_F(DriftHud, AShortFlickPaysNothing) {
    slide(0.5f);
    settle();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("coins"), 0);
    EXPECT_TRUE(popUps().empty());
}

TEST_F(DriftHud, ALongChainedSlideReachesFourX) {
    // Two slides linked through a short straightening: the gauge has not emptied between them.
    slide(6.0f);
    // About 24 frames of draining, too few to empty the gauge, so the second slide adds to the
    // first one's score.
    step(static_cast<int>(0.4f / kFrame), kFrame);
    EXPECT_FALSE(scorer->stopCalculate) << "still the same drift";
    slide(6.0f);
    EXPECT_EQ(scorer->driftXText->text, "4X");
    EXPECT_EQ(scorer->MultimleScore, 4);
}

TEST_F(DriftHud, TheFullGaugeSpinsAndTheScoreShows) {
    slide(2.0f);
    slidingWheels = 4;
    const float before = scorer->driftWheel->transform()->localEulerAngles().z;
    step(3, kFrame);
    const float after = scorer->driftWheel->transform()->localEulerAngles().z;
    // Three frames at -500 degrees a second make -25 degrees; deltaAngle keeps that right when the
    // angle wraps.
    EXPECT_NEAR(engine::Mathf::deltaAngle(before, after), -500.0f * 3 * kFrame, 1e-2f);
    EXPECT_FLOAT_EQ(scorer->driftWheel->fillAmount, 1.0f);
    EXPECT_FALSE(scorer->driftText->text.empty());
    EXPECT_TRUE(scorer->driftXText->gameObject()->activeSelf());
}

TEST_F(DriftHud, PopUpsRiseAndFadeInTheirColours) {
    slide(4.0f);
    settle();
    auto paid = popUps();
    ASSERT_EQ(paid.size(), 1u);
    auto* rect = paid[0]->getComponent<engine::RectTransform>();
    auto* group = paid[0]->getComponent<engine::CanvasGroup>();
    const float startY = scorer->addText->getComponent<engine::RectTransform>()->anchoredPosition.y;
    EXPECT_EQ(paid[0]->getComponent<engine::Text>()->color, scorer->completeColor);
    step(30, kFrame);
    EXPECT_GT(rect->anchoredPosition.y, startY + 10.0f) << "rises";
    EXPECT_LT(group->alpha, 0.9f) << "fades";
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_EQ(paid[0]->getComponent<engine::Text>()->color, scorer->completeColor)
        << "keeps the completion colour";
    // With the 30 frames above this makes 2 s, past the pop-up's life, and leaves none to be mixed
    // up with the failure pop-up below.
    step(90, kFrame);
    EXPECT_TRUE(popUps().empty()) << "gone after 1.5 s";

    slide(4.0f);
    // Called before any frame drains the gauge, so the drift still holds its whole score and the
    // loss shows at once.
    scorer->failDrift();
    auto lost = popUps();
    ASSERT_EQ(lost.size(), 1u);
    step(1, kFrame);
    EXPECT_EQ(lost[0]->getComponent<engine::Text>()->color, scorer->failColor);
    EXPECT_NE(scorer->failColor, scorer->completeColor);
}

} // namespace
} // namespace game::test
