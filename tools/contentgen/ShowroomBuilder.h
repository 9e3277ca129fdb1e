#pragma once
// The showroom of the main menu: a hall with thirteen car stands ("Car1".."Car13", tagged "Car",
// each with a box collider round the car that stands on it), walls and floor tagged "garage", and a
// paint bay off the east wall with a turntable, the painted car's place and a camera mark. Writes the
// showroom meshes; the template (content/templates/showroom.json) is printed by
// `contentgen --print-template showroom` when it is authored.

#include "tools/contentgen/ContentOutput.h"
#include "tools/contentgen/SceneDoc.h"

namespace contentgen {

class ShowroomBuilder {
public:
    static constexpr int kStands = 13;

    ShowroomBuilder(ContentOutput& out, bool colliders);
    void build();
    SceneDoc showroom() const;

    // Where stand k (1-based) stands, and which way its car faces (yaw, degrees).
    static Vector3 standPosition(int k);
    static float standYaw(int k);

private:
    ContentOutput& out_;
    bool colliders_;
};

} // namespace contentgen
