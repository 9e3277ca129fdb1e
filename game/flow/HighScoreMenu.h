#pragma once
// Shows the stored best score ("highscore") on its label when there is one; otherwise the label
// keeps the text the scene gave it.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace game {

class HighScoreMenu : public engine::Component {
public:
    engine::Ref<engine::Text> text;

    void awake() override;

    // The shortest decimal form that reads back as the same float ("1500", "1234.5").
    static std::string defaultDecimal(float value);
};

} // namespace game
