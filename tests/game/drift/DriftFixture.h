#pragma once
// A headless world with the game's types, an empty preference store and a null audio device, plus
// a drift HUD built in code: the "Drifting" scorer wired to a gauge, labels, a pop-up template and a
// payout sound, with the sliding flags scripted by the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiModule.h"
#include "game/GameModule.h"
#include "game/drift/DriftAmount.h"
#include "game/drift/TextPunch.h"
#include "game/drift/addScore.h"
#include "game/flow/Config.h"
#include "game/flow/sfxPlay.h"
#include "packages/vehicle/VehicleHooks.h"
#include "tests/support/EngineFixture.h"

namespace game::test {

// Content folders: the source one, and the build's generated one (sprites, sounds, cars).
inline std::string sourceContent() {
    const char* env = std::getenv("SIDESLIP_CONTENT_DIR");
    return env && *env ? env : "content";
}
inline std::string generatedContent() {
    const char* env = std::getenv("SIDESLIP_BUILD_DIR");
    return std::string(env && *env ? env : DRIFT_TEST_BUILD_DIR) + "/content";
}

// The completion and failure colours of the HUD built here.
inline constexpr engine::Color kComplete{1.0f, 0.8f, 0.1f, 1.0f};
inline constexpr engine::Color kFail{1.0f, 0.2f, 0.2f, 1.0f};

class DriftFixture : public engine::test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::registerRenderTypes();
        engine::registerUiTypes();
        engine::registerAudioModule(*world, true);
        game::registerGameTypes();
        engine::PlayerPrefs::close();
        engine::PlayerPrefs::DeleteAll();
        Config::stars = 0;
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::PlayerPrefs::DeleteAll();
    }

    engine::GameObject* uiChild(engine::GameObject* parent, const std::string& name) {
        engine::GameObject* go = make(name);
        go->transform()->setParent(parent->transform(), false);
        go->addComponent<engine::RectTransform>();
        return go;
    }

    // Builds the HUD and the scorer; the scorer is created (and reads "coins") last, as in a map.
    void buildHud() {
        canvas = make("DriftCanvas");
        canvas->addComponent<engine::Canvas>();
        gauge = uiChild(canvas, "DriftWheel")->addComponent<engine::UiImage>();
        gauge->type = engine::UiImage::Type::Filled;
        gauge->fillAmount = 0.0f;
        score = uiChild(canvas, "DriftText")->addComponent<engine::Text>();
        engine::GameObject* labelObject = uiChild(canvas, "DriftXText");
        label = labelObject->addComponent<engine::Text>();
        label->text = "1X";
        punch = labelObject->addComponent<TextPunch>();
        coinsLabel = uiChild(canvas, "DriftCoins")->addComponent<engine::Text>();

        engine::GameObject* popupObject = uiChild(canvas, "AddText");
        popupObject->setActive(false);
        popupTemplate = popupObject->addComponent<engine::Text>();
        popupTemplate->fontSize = 44;
        auto* group = popupObject->addComponent<engine::CanvasGroup>();
        auto* rise = popupObject->addComponent<addScore>();
        rise->tet = popupTemplate;
        rise->cvs = group;
        rise->speedMove = 60.0f;
        rise->speedAlpha = 0.5f; // still visible at 1.5 s: the scorer's own timer removes it

        engine::GameObject* sound = make("DriftSfx");
        source = sound->addComponent<engine::AudioSource>();
        source->playOnAwake = false;
        auto* player = sound->addComponent<sfxPlay>();
        player->audios = source;

        engine::GameObject* drifting = make("Drifting");
        drifting->setActive(false);
        drift = drifting->addComponent<DriftAmount>();
        drift->wheels.resize(4);
        drift->goDrift.assign(4, 0);
        drift->driftCanvas = canvas;
        drift->driftCoins = coinsLabel;
        drift->driftWheel = gauge;
        drift->driftText = score;
        drift->driftXText = label;
        drift->addText = popupTemplate;
        drift->sfx = player;
        drift->addSFX = engine::AudioClip::create("payout", std::vector<float>(22050, 0.25f), 1, 44100);
        drift->completeColor = kComplete;
        drift->failColor = kFail;
        drift->MultimleScore = 1;
        drift->slidingSource = [this](int wheel) { return wheel < slidingWheels; };
        drifting->setActive(true);
    }

    // Live pop-ups: copies of the template beside it.
    std::vector<engine::Text*> popups() const {
        std::vector<engine::Text*> out;
        for (engine::Transform* child : canvas->transform()->children()) {
            engine::GameObject* go = child->gameObject();
            if (go->isDestroyed() || go == popupTemplate->gameObject()) continue;
            if (go->name() != popupTemplate->gameObject()->name()) continue;
            if (auto* t = go->getComponent<engine::Text>()) out.push_back(t);
        }
        return out;
    }
    std::vector<std::string> popupTexts() const {
        std::vector<std::string> out;
        for (engine::Text* t : popups())
            out.push_back(t->text);
        return out;
    }
    // The gauge's turn about its z axis, in degrees (-180..180).
    float gaugeTurn() const {
        return engine::Mathf::deltaAngle(0.0f, gauge->transform()->localEulerAngles().z);
    }
    bool labelShown() const { return label->gameObject()->activeSelf(); }

    int slidingWheels = 0; // the first this many wheels slide
    engine::GameObject* canvas = nullptr;
    engine::UiImage* gauge = nullptr;
    engine::Text* score = nullptr;
    engine::Text* label = nullptr;
    TextPunch* punch = nullptr;
    engine::Text* coinsLabel = nullptr;
    engine::Text* popupTemplate = nullptr;
    engine::AudioSource* source = nullptr;
    DriftAmount* drift = nullptr;
};

} // namespace game::test
