/*
 * Holds process-wide lists of the render components that are currently registered, for all worlds
 * together, so users must filter by world themselves. Adding twice or removing something absent
 * does nothing. The lists store plain pointers without owning them, so a component must be removed
 * before it is destroyed.
 */
#include "engine/render/RenderRegistry.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine {
namespace {

struct Lists {
    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<ParticleSystem*> particles;
    uint64_t serial = 0;
};

Lists& lists() {
    // Built on first use, so registration works even during static initialization.
    static Lists l;
    return l;
}

template <class T> void addOnce(std::vector<T*>& v, T* p) {
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <class T> void removeKeepOrder(std::vector<T*>& v, T* p) {
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}

} // namespace

void RenderRegistry::add(Renderer* r) {
    auto& l = lists();
    // An index of -1 means not listed, which makes this test instant where addOnce() searches.
    // Each new registration takes a higher serial, also when a renderer returns.
    if (r->registryIndex_ >= 0) return;
    r->registryIndex_ = static_cast<int>(l.renderers.size());
    r->serial_ = ++l.serial;
    l.renderers.push_back(r);
}

void RenderRegistry::remove(Renderer* r) {
    auto& l = lists();
    int i = r->registryIndex_;
    if (i < 0) return;
    // Removes in constant time by moving the last entry into the gap: taking A from [A, B, C]
    // leaves [C, B]. If r is itself the last entry, the line that sets its index to i must come
    // before the one that sets -1.
    Renderer* last = l.renderers.back();
    l.renderers[i] = last;
    last->registryIndex_ = i;
    l.renderers.pop_back();
    r->registryIndex_ = -1;
}

const std::vector<Renderer*>& RenderRegistry::renderers() {
    return lists().renderers;
}

void RenderRegistry::add(Camera* c) {
    addOnce(lists().cameras, c);
}
void RenderRegistry::remove(Camera* c) {
    removeKeepOrder(lists().cameras, c);
}
const std::vector<Camera*>& RenderRegistry::cameras() {
    return lists().cameras;
}

void RenderRegistry::add(Light* x) {
    addOnce(lists().lights, x);
}
void RenderRegistry::remove(Light* x) {
    removeKeepOrder(lists().lights, x);
}
const std::vector<Light*>& RenderRegistry::lights() {
    return lists().lights;
}

void RenderRegistry::add(ParticleSystem* p) {
    addOnce(lists().particles, p);
}
void RenderRegistry::remove(ParticleSystem* p) {
    removeKeepOrder(lists().particles, p);
}
const std::vector<ParticleSystem*>& RenderRegistry::particleSystems() {
    return lists().particles;
}

} // namespace engine
