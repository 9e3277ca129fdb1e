/*
 * Turns pages by hiding the current one and showing the next, and starts the game after the last.
 */
#include "game/flow/story.h"

#include "engine/core/SceneManager.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/PrefKeys.h"
#include "game/flow/SceneObjects.h"
#include "game/flow/sfxPlay.h"

namespace game {

void story::NextPage() {
    if (sfxPlay* s = sfx.get()) s->play(click);
    // With no pages last is -1, so the first click already loads; with three it is 2, and the
    // third click loads.
    const int last = static_cast<int>(text.size()) - 1;
    if (currentPage >= 0 && currentPage < last) {
        SceneObjects::setShown(text[static_cast<size_t>(currentPage)], false, "story", "text");
        ++currentPage;
        SceneObjects::setShown(text[static_cast<size_t>(currentPage)], true, "story", "text");
        return;
    }
    engine::PlayerPrefs::SetInt(PrefKeys::story, 0);
    loadGame();
}

void story::loadGame() {
    SceneObjects::setShown(Story, false, "story", "Story");
    SceneObjects::setShown(loading, true, "story", "loading");
    engine::SceneManagement::LoadScene(2);
}

} // namespace game
