#pragma once
// The scene's one traffic lane manager: the lane network of each map, the pool of lane-traffic
// vehicles spawned and recycled around the monitored transforms, kinematic lane following with
// per-lane occupancy and blocking, and the level of detail (calculation modes 0-3) of each vehicle.
// It also carries the settings every traffic car reads: the action when hit, the layer masks, the
// damage effect templates, the burnt material, the hit sounds and the pooled sparks.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "packages/traffic/ActionWhenHit.h"

namespace engine {
class AudioClip;
class AudioSource;
class Material;
class Transform;
} // namespace engine

namespace traffic {

class MapTrafficData;
class TrafficVehicle;

class TrafficLaneManager : public engine::Component {
public:
    static constexpr int kAny = -1; // any road, any lane

    TrafficLaneManager();
    ~TrafficLaneManager() override;

    // The scene's manager, or null when the map has none (or it has been destroyed).
    static TrafficLaneManager* instance() { return instance_.get(); }
    // The first manager created keeps the slot.
    static void claimInstance(TrafficLaneManager* manager) {
        if (!instance_.get()) instance_ = engine::Ref<TrafficLaneManager>(manager);
    }

    // ---- designer settings (scene fields of the same names) ----
    // Lane files under the content folder ("lanes/map1.json"), one per map id (their "map" member).
    std::vector<std::string> LaneFiles;
    int ActiveMap = 0;
    // The traffic vehicle templates (each carries VehicleRefData); spawns pick among them.
    std::vector<engine::TemplateRef> TrafficTemplates;
    ActionWhenHit ActionWhenHitSetting = ActionWhenHit::SmartAIDynamicallyRejoin;
    // Ahead of and behind every monitored transform, along its lanes.
    float SpawnDistanceMin = 60.0f;  // never spawn or recycle closer than this (in sight)
    float SpawnDistanceMax = 320.0f; // keep the density within this
    float RecycleDistance = 420.0f;  // vehicles farther than this are moved near a monitored transform
    // Level of detail by distance to the nearest monitored transform: mode 0 within Mode0Distance, ...
    float Mode0Distance = 40.0f;
    float Mode1Distance = 90.0f;
    float Mode2Distance = 180.0f; // beyond: mode 3 (no controller frame update)
    float FollowDistance = 9.0f;  // gap kept to the vehicle ahead, metres
    float HornCooldown = 4.0f;    // seconds between two horns of one blocked vehicle
    float TurnOffChance = 0.25f;  // chance that a vehicle takes an exit it passes (0..1)
    int ObstacleLayers = 0;       // the traffic car's sensing rays
    int PlayerLayers = 0;         // what counts as the player's car in a collision
    int AILayers = 0;             // the traffic cars themselves
    engine::TemplateRef SmokeTemplate;
    engine::TemplateRef FireTemplate;
    engine::TemplateRef ExplosionTemplate;
    std::shared_ptr<engine::Material> BurntMaterial;
    engine::Ref<engine::AudioSource> HitAudioSource;
    std::shared_ptr<engine::AudioClip> BigHitSound;
    std::shared_ptr<engine::AudioClip> SmallHitSound;
    engine::TemplateRef SparkTemplate;
    int SparkPoolSize = 8;

    // ---- operations ----
    // Traffic is spawned and culled around every monitored transform.
    virtual void addMonitoredTransform(engine::Transform* target);
    // Selects the lane network of the map with this id.
    virtual void setActiveMap(int mapId);
    // Places one pooled vehicle on `road` and `lane`; kAny picks either at random.
    virtual void spawnRandomTrafficVehicle(int road, int lane);
    // Moves a pooled vehicle onto `lane` of `road`, `progress` metres along it (clamped), at its
    // cruising speed; false when the vehicle, road or lane is unknown. For scripts, debugging, tests.
    bool placeVehicle(int vehicleId, int road, int lane, float progress);
    // Plays the next pooled spark at a world point.
    void PlaySparkAt(const engine::Vector3& point);
    // The active map's lane network (null before one is loaded).
    MapTrafficData* activeMapData();

    // The pooled vehicles: ids run from 0; a destroyed vehicle's id reads null.
    int vehicleCount() const;
    TrafficVehicle* vehicle(int vehicleId) const;

protected:
    void awake() override;
    void start() override;
    // Lane motion, level of detail and recycling, then the controllers' frame update.
    void update() override;
    // The controllers' physics step.
    void fixedUpdate() override;
    void onDestroy() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    inline static engine::Ref<TrafficLaneManager> instance_;
};

} // namespace traffic
