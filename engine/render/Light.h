#pragma once
// A light. The lit shader uses one directional light (the brightest enabled one) plus the ambient
// colour of RenderSettings; its direction is the object's forward axis.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;     // metres (point and spot)
    float spotAngle = 30.0f; // degrees

    // The direction the light travels (world space).
    Vector3 direction() const;

    // The directional light the lit shader uses: the brightest enabled one; null when there is none.
    static Light* mainDirectional();

    void onEnable() override;
    void onDisable() override;
    ~Light() override;
};

} // namespace engine
