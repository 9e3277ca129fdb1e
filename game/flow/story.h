#pragma once
// The story pages: each click turns a page; after the last page the game starts loading.

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace game {

class sfxPlay;

class story : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> text; // the pages, in reading order
    int currentPage = 0;
    engine::Ref<engine::GameObject> Story;   // hidden when loading starts
    engine::Ref<engine::GameObject> loading; // loading panel shown then
    engine::Ref<sfxPlay> sfx;
    std::shared_ptr<engine::AudioClip> click; // page turn

    void NextPage();
    // Hides the story, shows the loading panel and loads the loading scene.
    void loadGame();
};

} // namespace game
