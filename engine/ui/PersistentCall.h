#pragma once
// A handler wired in a scene file: an object, a component type on it and a method of that type
// (argument-free), resolved through the reflection registry each time the event fires, so a
// handler added or renamed later is still found by name. A call may instead, or as well, name a
// reflected field that receives the event's value (a toggle's bool, a slider's float) first.
//
// File form: {"target": {"ref": 5}, "component": "MainMenu", "method": "Play1"}
//            {"target": {"ref": 7}, "component": "GUIManager", "field": "size", "method": "UpdateSize"}

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;

struct PersistentCall {
    Ref<GameObject> target;
    std::string component; // registered type name
    std::string method;    // argument-free method of that type (may be empty when field is set)
    std::string field;     // field that receives the event's value (optional)

    static void reflectRecord(RecordFields<PersistentCall>& r) {
        r.field("target", &PersistentCall::target)
            .field("component", &PersistentCall::component)
            .field("method", &PersistentCall::method)
            .field("field", &PersistentCall::field);
    }

    // Runs the call; `value` is the event's value (null json for events without one). Failures are
    // logged with `owner` (the firing control's path) and return false; the game goes on.
    bool invoke(const nlohmann::json& value, const std::string& owner) const;
    // Why the names cannot work with the registered types (empty when they can). `carriesValue`
    // says whether the event has a value to write into `field`.
    std::string check(bool carriesValue) const;
};

} // namespace engine
