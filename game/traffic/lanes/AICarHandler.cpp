#include "game/traffic/lanes/AICarHandler.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

float AICarHandler::FixDegrees(float degrees) {
    float b = degrees;
    while (b < 0.0f)
        b += 360.0f;
    while (b > 360.0f)
        b -= 360.0f;
    while (b > 180.0f)
        b -= 360.0f;
    return b < 0.0f ? b + 180.0f : b - 180.0f;
}

float AICarHandler::AIInputCalculation(const engine::Vector3& SourcePos, const engine::Vector3& TargetPos) {
    const float dt = engine::Time::deltaTime();
    const float yaw = transform()->localEulerAngles().y;
    const float a = std::atan2(SourcePos.z - TargetPos.z, SourcePos.x - TargetPos.x) * engine::Mathf::Rad2Deg;
    const float e = FixDegrees(a + (yaw - 90.0f));
    const float distance = engine::Vector3::distance(SourcePos, TargetPos);

    Inputs.RaycastSpeedAdjustment = 1.0f;
    float s = 0.0f;
    bool blocked = false;
    for (size_t i = 0; i < RaycastHitDistance.size(); ++i) {
        const float h = RaycastHitDistance[i];
        if (h < 0.0f) continue;
        const float d = AngleInc * static_cast<float>(i) / VisionAngle * 2.0f - 1.0f;
        if (std::fabs(d) < 1e-5f) {
            float adj = engine::Mathf::clamp(h / 15.0f - 0.5f, -1.0f, 1.0f);
            if (adj <= 0.0f) {
                adj += 0.25f;
                if (adj >= 0.0f) adj = 0.0f;
            }
            Inputs.RaycastSpeedAdjustment = adj;
            blocked = h <= 10.0f;
            // An obstacle ahead pushes the steering further the way it already turns.
            s += ((Inputs.InputHorizontal > 0.0f ? 0.25f : -0.25f) - d) * (1.0f - h / 30.0f);
        } else if (d > 0.0f) {
            s += engine::Mathf::clamp(d - 1.1f, -1.0f, 0.0f);
        } else {
            s += engine::Mathf::clamp(d + 1.1f, 0.0f, 1.0f);
        }
    }

    float& t = Inputs.WantToReverseTimer;
    if (Inputs.RaycastSpeedAdjustment < 0.0f || blocked ||
        (Inputs.InputAcceleration >= 0.1f && std::fabs(Inputs.Speed) < 5.0f)) {
        t += dt;
        if (t >= 2.0f) {
            Inputs.WantToReverse = true;
            t = 5.0f;
        }
    } else if (Inputs.WantToReverse) {
        t -= dt;
        if (t < 0.0f) {
            Inputs.WantToReverse = false;
            t = -8.0f; // hold off the next reverse
        }
    } else {
        t = engine::Mathf::moveTowards(t, 0.0f, dt);
    }

    Inputs.RaycastHorizontalAdjustment = engine::Mathf::clamp(s, -1.0f, 1.0f);
    Inputs.InputHorizontal = engine::Mathf::clamp(
        (Inputs.WantToReverse ? 0.0f : Inputs.RaycastHorizontalAdjustment) - e / Config.MaxSteer, -1.0f,
        1.0f);
    if (Inputs.WantToReverse) {
        Inputs.InputHorizontal = -Inputs.InputHorizontal;
        Inputs.InputAcceleration = -0.2f;
    } else {
        Inputs.RaycastSpeedAdjustment = engine::Mathf::clamp(Inputs.RaycastSpeedAdjustment, 0.1f, 1.0f);
        const float hi = Inputs.Speed > Config.MaxSpeed ? 0.0f : 1.0f;
        const float k = engine::Mathf::clamp(
            1.0f - std::fabs(Inputs.InputHorizontal * (Inputs.Speed / Config.MaxSpeed) * 2.0f), -1.0f, hi);
        Inputs.InputAcceleration = Inputs.RaycastSpeedAdjustment * k;
    }
    return distance;
}

} // namespace game
