/*
 * Counts enabled listeners and warns when the count reaches exactly two, naming the one just
 * enabled; a third adds no message.
 */
#include "engine/audio/AudioListener.h"

#include "engine/core/Log.h"

namespace engine {

bool AudioListener::pause = false;
float AudioListener::volume = 1.0f;
int AudioListener::enabledCount_ = 0;

void AudioListener::onEnable() {
    if (++enabledCount_ == 2)
        Log::warning("There are 2 audio listeners in the scene; " + gameObject()->name() + " is the second");
}

void AudioListener::onDisable() {
    --enabledCount_;
}

} // namespace engine
