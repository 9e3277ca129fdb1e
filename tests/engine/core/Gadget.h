#pragma once
// Test component types for scene and template files: Gadget carries one field of every kind a
// file can hold; Tracer writes its object's lifecycle into the active journal.

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "tests/engine/core/CoreFixture.h"

namespace engine::test {

class Gadget : public Component {
public:
    int count = 0;
    float speed = 0.0f;
    bool armed = false;
    std::string label;
    Vector3 offset;
    Color tint = Color::white();
    std::vector<int> steps;
    Ref<GameObject> target;
    Ref<Component> partner;

    // Properties: values behind accessors, as engine modules expose a body's velocity.
    Ref<GameObject> linked() const { return link_; }
    void setLinked(const Ref<GameObject>& r) { link_ = r; }
    int fuse() const { return 0; }
    void setFuse(int v) {
        if (v < 0) throw std::invalid_argument("fuse below zero");
    }

private:
    Ref<GameObject> link_;
};

class Tracer : public Component {
public:
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void onDestroy() override { note("onDestroy"); }

private:
    void note(const char* what) {
        if (Journal::active()) Journal::active()->add(gameObject()->name() + "." + what);
    }
};

inline void registerTestComponents() {
    TypeRegistry::instance()
        .add<Gadget>("Gadget")
        .field("count", &Gadget::count)
        .field("speed", &Gadget::speed)
        .field("armed", &Gadget::armed)
        .field("label", &Gadget::label)
        .field("offset", &Gadget::offset)
        .field("tint", &Gadget::tint)
        .field("steps", &Gadget::steps)
        .field("target", &Gadget::target)
        .field("partner", &Gadget::partner)
        .property<Ref<GameObject>>(
            "link", [](Gadget& g) { return g.linked(); },
            [](Gadget& g, const Ref<GameObject>& r) { g.setLinked(r); })
        .property<int>(
            "fuse", [](Gadget& g) { return g.fuse(); }, [](Gadget& g, const int& v) { g.setFuse(v); });
    TypeRegistry::instance().add<Tracer>("Tracer");
}

} // namespace engine::test
