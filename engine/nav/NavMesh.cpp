/*
 * Holds the active mesh in one function-local shared pointer and forwards the static queries to
 * it. With no active mesh a query returns false and clears its output, so a caller never reads a
 * result left from an earlier call.
 */
#include "engine/nav/NavMesh.h"

namespace engine {

namespace {
std::shared_ptr<NavMeshData>& current() {
    static std::shared_ptr<NavMeshData> data;
    return data;
}
} // namespace

void NavMesh::setActive(std::shared_ptr<NavMeshData> data) {
    current() = std::move(data);
}
const std::shared_ptr<NavMeshData>& NavMesh::active() {
    // A reference to the slot itself, so it shows a later setActive(). Copy the pointer to keep
    // one mesh alive across a change.
    return current();
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    if (!current()) {
        hit = NavMeshHit{};
        return false;
    }
    return current()->samplePosition(sourcePosition, hit, maxDistance, areaMask);
}

bool NavMesh::FindClosestEdge(Vector3 sourcePosition, NavMeshHit& hit, int areaMask) {
    if (!current()) {
        hit = NavMeshHit{};
        return false;
    }
    return current()->findClosestEdge(sourcePosition, hit, areaMask);
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path) {
    if (!current()) {
        path.clearCorners();
        return false;
    }
    return current()->calculatePath(sourcePosition, targetPosition, areaMask, path);
}

} // namespace engine
