/*
 * Turns text paths into live objects, components, fields and methods, and reads, writes, calls or
 * clicks what they name. resolve splits a path and hands its object part to findObject; read,
 * write and call start from the AutomationTarget it returns and stop if its error is set. click
 * skips resolve and takes a plain object path straight to findObject. Targets hold raw pointers
 * into the world and the type registry, so a path is resolved anew for each request instead of
 * being kept across frames.
 */
#include "app/AutomationPath.h"

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {
namespace {

GameObject* findUnder(Transform* t, const std::string& rest) {
    Transform* found = rest.empty() ? t : t->find(rest);
    return found ? found->gameObject() : nullptr;
}

// Returns the text before the first sep and leaves the text after it in s: "Body.speed" cut at '.'
// returns "Body" and leaves "speed". With no separator the whole text is returned and s becomes
// empty, which callers take to mean that no further part follows.
std::string splitFirst(std::string& s, char sep) {
    auto p = s.find(sep);
    std::string head = s.substr(0, p);
    s = p == std::string::npos ? std::string() : s.substr(p + 1);
    return head;
}

} // namespace

GameObject* AutomationPath::findObject(World& world, const std::string& path) {
    if (path.empty()) return nullptr;
    if (path[0] == '@') {
        const TypeInfo* t = TypeRegistry::instance().find(path.substr(1));
        if (!t) return nullptr;
        for (auto& go : world.objects()) {
            if (go->isDestroyed() || !go->activeInHierarchy()) continue;
            for (auto& c : go->components())
                if (!c->isDestroyed() && c->enabled() && c->typeInfo() && c->typeInfo()->isA(t))
                    return go.get();
        }
        return nullptr;
    }
    // The tag lookup is static and does not use the world argument, unlike the other two forms.
    if (path[0] == '#') return GameObject::findWithTag(path.substr(1));
    std::string rest = path;
    std::string rootName = splitFirst(rest, '/');
    // Both "Car" and "Car/" arrive here, because the split leaves nothing after the root name in
    // either case.
    if (rest.empty()) {
        // A bare name: prefer an active object of that name anywhere, else any object of that name.
        GameObject* inactive = nullptr;
        for (auto& go : world.objects()) {
            if (go->isDestroyed() || go->name() != rootName) continue;
            if (go->activeInHierarchy()) return go.get();
            // Remember the first inactive match but keep scanning, since an active object later in
            // the list still wins.
            if (!inactive) inactive = go.get();
        }
        return inactive;
    }
    // Several roots may share a name, so a missing or inactive match under one of them does not
    // end the search. If two roots are called "UI" and only the second has an active "Menu",
    // "UI/Menu" gives the second one.
    GameObject* fallback = nullptr;
    for (GameObject* root : world.rootObjects()) {
        if (root->name() != rootName) continue;
        if (GameObject* go = findUnder(root->transform(), rest)) {
            if (go->activeInHierarchy()) return go;
            if (!fallback) fallback = go;
        }
    }
    return fallback;
}

// Fills the target from the outside in (object, component, then field or method) and returns early
// where the path ends. On failure the outer pointers may already be set, for example the object
// when its component is missing, so callers must test ok() before looking at them.
AutomationTarget AutomationPath::resolve(World& world, const std::string& path) {
    AutomationTarget t;
    // This prefix has to be tested before the split at the last ':', which would otherwise read
    // "static:Foo.bar" as member "Foo.bar" of an object named "static".
    if (path.rfind("static:", 0) == 0) {
        std::string rest = path.substr(7);
        std::string cls = splitFirst(rest, '.');
        const TypeInfo* info = TypeRegistry::instance().find(cls);
        if (!info) {
            t.error = "unknown class \"" + cls + "\" in " + path;
            return t;
        }
        t.staticField = info->staticField(rest);
        if (!t.staticField) t.error = "class " + cls + " has no static field \"" + rest + "\"";
        return t;
    }
    std::string member;
    std::string objectPath = path;
    // The member part follows the last ':' (object names never contain one).
    auto colon = path.rfind(':');
    // "Canvas/Panel:Image.color" becomes object path "Canvas/Panel" and member "Image.color".
    // Without a colon the whole path names an object and the member stays empty.
    if (colon != std::string::npos) {
        objectPath = path.substr(0, colon);
        member = path.substr(colon + 1);
    }
    t.object = findObject(world, objectPath);
    if (!t.object) {
        t.error = "no object at \"" + objectPath + "\"";
        return t;
    }
    if (member.empty()) return t;
    std::string rest = member;
    // Just the first dot splits, so "Body.a.b" asks component Body for a member called "a.b".
    std::string comp = splitFirst(rest, '.');
    t.component = t.object->getComponent(comp);
    if (!t.component) {
        t.error = "object \"" + objectPath + "\" has no " + comp + " component";
        return t;
    }
    if (rest.empty()) return t;
    const TypeInfo* info = t.component->typeInfo();
    t.field = info ? info->field(rest) : nullptr;
    // Methods are looked up after fields have failed, so a field hides a method of the same name.
    if (!t.field) t.method = info ? info->method(rest) : nullptr;
    if (!t.field && !t.method) t.error = comp + " has no field or method \"" + rest + "\"";
    return t;
}

// Tests the target from the most specific part to the least. The order matters: a path to a field
// or method also has its component and object set, so testing those first would dump the whole
// component or object instead.
bool AutomationPath::read(World& world, const std::string& path, nlohmann::json& out, std::string& error) {
    AutomationTarget t = resolve(world, path);
    if (!t.ok()) {
        error = t.error;
        return false;
    }
    SaveContext ctx;
    ctx.mode = SaveContext::Mode::Dump;
    if (t.staticField) {
        out = t.staticField->get(ctx);
        return true;
    }
    if (t.field) {
        out = t.field->get(*t.component, ctx);
        return true;
    }
    if (t.method) {
        error = path + " is a method, not a value";
        return false;
    }
    if (t.component) {
        nlohmann::json fields = nlohmann::json::object();
        // Walks from the component's own type up through its bases. A name that is already present
        // is kept, so a derived type's field hides a base field of the same name.
        for (const TypeInfo* ti = t.component->typeInfo(); ti; ti = ti->base)
            for (auto& f : ti->fields)
                if (!fields.contains(f.name)) fields[f.name] = f.get(*t.component, ctx);
        out = {{"type", t.component->typeInfo() ? t.component->typeInfo()->name : "?"},
               {"enabled", t.component->enabled()},
               {"fields", fields}};
        return true;
    }
    GameObject* go = t.object;
    nlohmann::json comps = nlohmann::json::array();
    for (auto& c : go->components())
        if (!c->isDestroyed()) comps.push_back(c->typeInfo() ? c->typeInfo()->name : "?");
    Transform* tr = go->transform();
    out = {{"name", go->name()},
           {"path", go->path()},
           {"active", go->activeSelf()},
           {"activeInHierarchy", go->activeInHierarchy()},
           {"tag", go->tag()},
           {"layer", go->layer()},
           {"position", FieldCodec<Vector3>::toJson(tr->position(), ctx)},
           {"rotation", FieldCodec<Vector3>::toJson(tr->eulerAngles(), ctx)},
           {"components", comps}};
    return true;
}

bool AutomationPath::write(World& world, const std::string& path, const nlohmann::json& value,
                           std::string& error) {
    AutomationTarget t = resolve(world, path);
    if (!t.ok()) {
        error = t.error;
        return false;
    }
    LoadContext ctx;
    // References in a script value name live objects by path.
    for (auto& go : world.objects())
        ctx.objects[static_cast<int64_t>(go->instanceId())] = go.get();
    // Setters and fixups report failure as text; an empty string means success.
    std::string err;
    if (t.staticField)
        err = t.staticField->set(value, ctx);
    else if (t.field && t.field->set)
        err = t.field->set(*t.component, value, ctx);
    else {
        error = path + " cannot be set";
        return false;
    }
    // Fixups run once the setter has returned, and the first failure skips the remaining ones
    // because err is no longer empty. The after callbacks wait until all fixups have succeeded.
    for (auto& f : ctx.fixups)
        if (err.empty()) err = f();
    if (err.empty())
        for (auto& a : ctx.after)
            a();
    if (!err.empty()) {
        error = path + ": " + err;
        return false;
    }
    return true;
}

bool AutomationPath::call(World& world, const std::string& path, std::string& error) {
    AutomationTarget t = resolve(world, path);
    if (!t.ok()) {
        error = t.error;
        return false;
    }
    if (!t.method) {
        error = path + " is not a method";
        return false;
    }
    // A method with a routine is started as a coroutine on its component, and others are called
    // directly. In both cases true means the call was made; it says nothing about what the method
    // did or whether a coroutine has finished.
    if (t.method->routine) {
        t.component->startCoroutine(t.method->routine(*t.component));
    } else {
        Component* c = t.component;
        const MethodInfo* m = t.method;
        World::guarded("scripted call", c, [c, m] { m->call(*c); });
    }
    return true;
}

// An indent of -1 gives compact output, and line breaks inside strings are escaped, so one record
// takes exactly one line. Non-ASCII text is written as UTF-8 rather than as escapes.
std::string AutomationPath::line(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool AutomationPath::click(World& world, const std::string& path, std::string& error) {
    GameObject* go = findObject(world, path);
    if (!go) {
        error = "no object at \"" + path + "\"";
        return false;
    }
    bool any = false;
    for (auto& c : go->components()) {
        if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<PointerClickHandler*>(c.get())) {
            // Set before the handler runs, so the result says that a handler was found, not how it
            // fared.
            any = true;
            Component* raw = c.get();
            World::guarded("click", raw, [h] { h->onPointerClick(); });
        }
    }
    if (!any) error = "object \"" + path + "\" has nothing that answers a click (or it is inactive)";
    return any;
}

} // namespace engine
