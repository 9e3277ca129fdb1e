/*
 * Connects a UI event to a component by name through the reflection registry. check() tests the
 * names against the registered types without touching an object, while invoke() finds the live
 * component, writes the field if one is named and then runs the method if one is named. Failures
 * in invoke() are logged under the owner's name and returned as false.
 */
#include "engine/ui/PersistentCall.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace engine {

std::string PersistentCall::check(bool carriesValue) const {
    if (component.empty()) return "names no component";
    const TypeInfo* type = TypeRegistry::instance().find(component);
    if (!type) return "unknown component type \"" + component + "\"";
    if (method.empty() && field.empty()) return "names neither a method nor a field";
    if (!method.empty() && !type->method(method))
        return "component \"" + component + "\" has no method \"" + method + "\"";
    // A call may name both a method and a field, and then both must pass.
    if (!field.empty()) {
        if (!carriesValue) return "this event has no value to write into field \"" + field + "\"";
        const FieldInfo* f = type->field(field);
        if (!f) return "component \"" + component + "\" has no field \"" + field + "\"";
        if (!f->set) return "field \"" + component + "." + field + "\" is read-only";
    }
    // An empty string means no problem was found.
    return {};
}

bool PersistentCall::invoke(const nlohmann::json& value, const std::string& owner) const {
    GameObject* go = target.get();
    if (!go) {
        // A missing target is only a warning, while the failures further down are logged as
        // errors.
        Log::warning(owner + ": handler target is gone (" + component + "." + method + ")");
        return false;
    }
    Component* c = go->getComponent(component);
    if (!c) {
        Log::error(owner + ": \"" + go->path() + "\" has no " + component + " component");
        return false;
    }
    // The live component's own type, so methods of a derived type are found too.
    const TypeInfo* type = c->typeInfo() ? c->typeInfo() : TypeRegistry::instance().find(component);
    if (!type) {
        Log::error(owner + ": " + component + " is not a registered type");
        return false;
    }
    if (!field.empty()) {
        const FieldInfo* f = type->field(field);
        // An event without a value arrives as null, which is refused here rather than written.
        if (!f || !f->set || value.is_null()) {
            Log::error(owner + ": cannot write " + component + "." + field);
            return false;
        }
        LoadContext ctx;
        std::string err = f->set(*c, value, ctx);
        // Work the setter put off runs before its error is looked at, so it happens even when the
        // write failed.
        for (auto& after : ctx.after)
            after();
        if (!err.empty()) {
            Log::error(owner + ": " + component + "." + field + ": " + err);
            // A failed write stops here and the method is not run.
            return false;
        }
    }
    // The field is written first, so a method named alongside it sees the new value.
    if (method.empty()) return true;
    const MethodInfo* m = type->method(method);
    if (!m) {
        Log::error(owner + ": " + component + " has no method \"" + method + "\"");
        return false;
    }
    if (m->routine) {
        // A routine is only started here, so true does not mean that it has finished.
        c->startCoroutine(m->routine(*c));
    } else if (m->call) {
        World::guarded(method.c_str(), c, [m, c] { m->call(*c); });
    }
    return true;
}

} // namespace engine
