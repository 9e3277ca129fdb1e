/*
 * Turns scene JSON into game objects and back. A Builder first creates the objects of a file and
 * reads their headers and components, then links parents, then resolves references and applies
 * queued property setters, with the world's lifecycle held throughout. Errors are collected rather
 * than stopping at the first, and a load with any error destroys what it created. Nested templates
 * run through a Builder of their own. Cloning is a save followed by an instantiate, so both
 * directions must agree on the format.
 */
#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <functional>
#include <istream>

#include "engine/core/FieldCodec.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Must cope with any JSON value, since it labels entries before they are checked: a bare number
// becomes object "?" (id ?).
std::string describe(const json& entry) {
    std::string name = entry.is_object() && entry.contains("name") && entry["name"].is_string()
                           ? entry["name"].get<std::string>()
                           : std::string("?");
    std::string id =
        entry.is_object() && entry.contains("id") ? detail::brief(entry["id"], 24) : std::string("?");
    return "object \"" + name + "\" (id " + id + ")";
}

// Templates may include templates; a chain this deep is a content loop, not a design.
constexpr size_t MaxTemplateNesting = 16;

// State for building one file. Each nested template gets its own Builder and so its own id table,
// which lets id 1 appear in a scene and in a template without a clash. A non-empty errors list is
// what marks the build as failed.
struct Builder {
    World& world;
    std::string source;
    // When false, queued property setters are dropped after the references are resolved; check()
    // uses this.
    bool runSetters = true;
    std::vector<std::string> templateChain; // templates being built around this one, outermost first
    LoadContext ctx;
    std::vector<std::string> errors;
    std::vector<GameObject*> created; // file order
    std::vector<GameObject*> roots;

    void fail(const std::string& where, const std::string& why) {
        errors.push_back(source + ": " + where + ": " + why);
    }

    // Reads placement as local values. A missing key leaves the current value alone, so a template
    // instance keeps what its template set. A bad key does not stop the others from being read, so
    // one pass reports them all.
    bool readTransform(const json& e, GameObject* go, const std::string& who) {
        Transform* t = go->transform();
        bool ok = true;
        auto vec = [&](const char* key, auto apply) {
            if (!e.contains(key)) return;
            Vector3 v;
            // Writes three floats starting at x, which relies on x, y and z lying next to each
            // other in Vector3.
            auto err = detail::readFloats(e[key], &v.x, 3, "[x, y, z]");
            if (!err.empty()) {
                fail(who, std::string("field \"") + key + "\": " + err);
                ok = false;
                return;
            }
            apply(v);
        };
        vec("position", [&](Vector3 v) { t->setLocalPosition(v); });
        if (e.contains("rotation")) {
            Quaternion q;
            // Goes through the same codec that save() writes with, so a saved rotation reads back.
            auto err = FieldCodec<Quaternion>::fromJson(e["rotation"], q, ctx);
            if (!err.empty()) {
                fail(who, "field \"rotation\": " + err);
                ok = false;
            } else {
                t->setLocalRotation(q);
            }
        }
        vec("scale", [&](Vector3 v) { t->setLocalScale(v); });
        return ok;
    }

    bool readHeader(const json& e, GameObject* go, const std::string& who) {
        bool ok = true;
        if (e.contains("name")) {
            if (!e["name"].is_string())
                fail(who, "field \"name\": " + detail::typeError("a string", e["name"])), ok = false;
            else
                go->setName(e["name"].get<std::string>());
        }
        if (e.contains("tag")) {
            if (!e["tag"].is_string()) {
                fail(who, "field \"tag\": " + detail::typeError("a string", e["tag"]));
                ok = false;
            } else if (!Layers::isTag(e["tag"].get<std::string>())) {
                fail(who, "field \"tag\": unknown tag \"" + e["tag"].get<std::string>() + "\"");
                ok = false;
            } else {
                go->setTag(e["tag"].get<std::string>());
            }
        }
        if (e.contains("layer")) {
            const json& l = e["layer"];
            // Compared as 64-bit before narrowing: 4294967298 would otherwise shrink to 2 and pass
            // as a layer.
            if (l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() < 32)
                go->setLayer(static_cast<int>(l.get<int64_t>()));
            else if (l.is_string() && Layers::nameToLayer(l.get<std::string>()) >= 0)
                go->setLayer(Layers::nameToLayer(l.get<std::string>()));
            else {
                fail(who, "field \"layer\": expected a layer 0-31 or a layer name, got " + detail::brief(l));
                ok = false;
            }
        }
        if (e.contains("active")) {
            if (!e["active"].is_boolean())
                fail(who, "field \"active\": " + detail::typeError("a boolean", e["active"])), ok = false;
            else
                go->setActiveSelfOnly(e["active"].get<bool>());
        }
        // readTransform comes first on purpose: with ok in front, an earlier error would skip it
        // and its own errors would go unreported.
        return readTransform(e, go, who) && ok;
    }

    // On a template instance, an entry whose type the template root already has sets that
    // component's fields (the first not yet named by an earlier entry) instead of adding one.
    void readComponents(const json& e, GameObject* go, const std::string& who, bool overrideExisting) {
        if (!e.contains("components")) return;
        if (!e["components"].is_array()) {
            fail(who, "field \"components\": " + detail::typeError("a list", e["components"]));
            return;
        }
        // Components already named by an entry of this object. If a template root has two of a
        // type, the first entry sets the first, the second entry sets the second, and a third adds
        // a new one.
        std::vector<Component*> claimed;
        for (auto& ce : e["components"]) {
            if (!ce.is_object() || !ce.contains("type") || !ce["type"].is_string()) {
                fail(who, "field \"components\": a component entry needs a \"type\" name, got " +
                              detail::brief(ce));
                continue;
            }
            std::string type = ce["type"].get<std::string>();
            Component* c = nullptr;
            if (type == "Transform") {
                // Every object already has its Transform, so an entry for it sets that one and is
                // not claimed; repeated entries act on the same component.
                c = go->transform();
            } else {
                if (overrideExisting) {
                    const TypeInfo* want = TypeRegistry::instance().find(type);
                    for (auto& existing : go->components()) {
                        // Only the exact type matches, not a derived one. An unknown type matches
                        // nothing and fails at create() below.
                        if (!want || existing->typeInfo() != want) continue;
                        if (std::find(claimed.begin(), claimed.end(), existing.get()) != claimed.end())
                            continue;
                        c = existing.get();
                        break;
                    }
                }
                if (!c) {
                    auto made = TypeRegistry::instance().create(type);
                    if (!made) {
                        fail(who, "field \"components\": unknown component \"" + type + "\"");
                        continue;
                    }
                    // The raw pointer is taken before ownership is handed to the object.
                    c = made.get();
                    go->attachComponent(std::move(made));
                }
                claimed.push_back(c);
            }
            for (auto it = ce.begin(); it != ce.end(); ++it) {
                // A misspelled key is reported, but the rest of the entry is still read so that
                // its errors show up in the same pass.
                if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
                    fail(who, "field \"" + type + "." + it.key() +
                                  "\": unknown entry (a component has \"type\", \"enabled\" and \"fields\")");
            }
            if (ce.contains("enabled")) {
                if (!ce["enabled"].is_boolean())
                    fail(who,
                         "field \"" + type + ".enabled\": " + detail::typeError("a boolean", ce["enabled"]));
                else
                    c->setEnabledOnly(ce["enabled"].get<bool>());
            }
            if (!ce.contains("fields")) continue;
            if (!ce["fields"].is_object()) {
                fail(who, "field \"" + type + ".fields\": " + detail::typeError("an object", ce["fields"]));
                continue;
            }
            const TypeInfo* info = c->typeInfo();
            for (auto it = ce["fields"].begin(); it != ce["fields"].end(); ++it) {
                const FieldInfo* f = info ? info->field(it.key()) : nullptr;
                // A field without a setter exists but cannot be loaded, such as "lossyScale" on a
                // Transform; the two cases get different messages.
                if (!f || !f->set) {
                    fail(who, "field \"" + type + "." + it.key() +
                                  "\": " + (f ? "is read-only" : "unknown field"));
                    continue;
                }
                // Marks where this field's fixups begin. With 3 queued before and 2 added by set,
                // entries 3 and 4 get wrapped below.
                size_t before = ctx.fixups.size();
                std::string err = f->set(*c, it.value(), ctx);
                if (!err.empty()) fail(who, "field \"" + type + "." + it.key() + "\": " + err);
                // Reference errors should name the field too: wrap the fixups this field added.
                for (size_t i = before; i < ctx.fixups.size(); ++i) {
                    auto inner = std::move(ctx.fixups[i]);
                    // Built as a string now and copied into the fixup, because the iterator and
                    // who are gone by the time it runs.
                    std::string where = who + ": field \"" + type + "." + it.key() + "\"";
                    ctx.fixups[i] = [inner = std::move(inner), where]() -> std::string {
                        std::string e = inner();
                        return e.empty() ? e : where + ": " + e;
                    };
                }
            }
        }
    }

    // Works in two passes: the first creates each object and reads its entry, the second sets
    // parents. An entry that cannot produce an object is reported and skipped, and the loop goes
    // on.
    void build(const json& doc) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            errors.push_back(source + ": expected {\"objects\": [...]}");
            return;
        }
        const json& list = doc["objects"];
        std::vector<std::pair<const json*, GameObject*>> made;
        for (auto& e : list) {
            std::string who = describe(e);
            if (!e.is_object()) {
                fail(who, "an object entry must be a JSON object");
                continue;
            }
            if (!e.contains("id") || !e["id"].is_number_integer()) {
                fail(who, "field \"id\": every object needs an integer id");
                continue;
            }
            int64_t id = e["id"].get<int64_t>();
            // An id is entered only once its object has been built. An entry whose template failed
            // therefore leaves its id free, and children naming it as parent add dangling
            // reference errors of their own.
            if (ctx.objects.count(id)) {
                fail(who, "field \"id\": id used twice");
                continue;
            }
            GameObject* go = nullptr;
            if (e.contains("template")) {
                if (!e["template"].is_string()) {
                    fail(who, "field \"template\": " + detail::typeError("a template name", e["template"]));
                    continue;
                }
                std::string tname = e["template"].get<std::string>();
                std::string err;
                const json* tdoc = Resources::templateJson(tname, &err);
                if (!tdoc) {
                    fail(who, "field \"template\": " + err);
                    continue;
                }
                // If a scene uses "a", "a" includes "b" and "b" includes "a", the chain is [a, b]
                // when "a" comes up again, and it is refused here.
                if (std::find(templateChain.begin(), templateChain.end(), tname) != templateChain.end() ||
                    templateChain.size() >= MaxTemplateNesting) {
                    fail(who, "field \"template\": template \"" + tname + "\" includes itself");
                    continue;
                }
                // The chain is copied, so two sibling entries may use the same template; only
                // templates enclosing this one count as a loop.
                Builder inner{world, "templates/" + tname + ".json", runSetters, templateChain};
                inner.templateChain.push_back(tname);
                inner.build(*tdoc);
                // The template's own references point into the template: resolve them now.
                inner.resolveReferences();
                // Nothing from the failed template has reached this Builder's created list, so
                // load() could not clean it up. Its roots are destroyed here, which is why build()
                // lists every object without a usable parent as a root.
                if (!inner.errors.empty() || inner.roots.empty()) {
                    for (auto& x : inner.errors)
                        errors.push_back(x);
                    if (inner.roots.empty() && inner.errors.empty())
                        fail(who, "field \"template\": template \"" + tname + "\" is empty");
                    for (GameObject* r : inner.roots)
                        world.destroyImmediate(r);
                    continue;
                }
                go = inner.roots.front();
                // One root is instanced; extra roots of the file are dropped.
                for (GameObject* g : inner.created)
                    if (g->transform()->root() == go->transform()) created.push_back(g);
                for (size_t i = 1; i < inner.roots.size(); ++i)
                    world.destroyImmediate(inner.roots[i]);
                // The inner setters wait in the outer queue, so they run only once the whole outer
                // file has loaded without errors.
                for (auto& k : inner.ctx.after)
                    ctx.after.push_back(std::move(k));
                for (auto it = e.begin(); it != e.end(); ++it) {
                    static const char* allowed[] = {"id",       "template", "name",      "tag",
                                                    "layer",    "active",   "parent",    "position",
                                                    "rotation", "scale",    "components"};
                    bool ok = false;
                    for (auto* a : allowed)
                        ok = ok || it.key() == a;
                    if (!ok) fail(who, "unknown entry \"" + it.key() + "\"");
                }
                // Read after the template is built, so that name, tag, placement and the rest
                // given on the instance override the template's values.
                readHeader(e, go, who);
                readComponents(e, go, who, true);
            } else {
                // This name stays if the entry gives none.
                go = world.createObject("GameObject");
                created.push_back(go);
                for (auto it = e.begin(); it != e.end(); ++it) {
                    static const char* allowed[] = {"id",     "name",     "tag",      "layer", "active",
                                                    "parent", "position", "rotation", "scale", "components"};
                    bool ok = false;
                    for (auto* a : allowed)
                        ok = ok || it.key() == a;
                    if (!ok) fail(who, "unknown entry \"" + it.key() + "\"");
                }
                readHeader(e, go, who);
                readComponents(e, go, who, false);
            }
            // For a template entry this is the instance's root, so an outer "parent" can name the
            // instance but not an object inside it.
            ctx.objects[id] = go;
            made.push_back({&e, go});
        }
        // Parents after every object exists, so a child may come before its parent in the file.
        for (auto& [e, go] : made) {
            // An explicit null means the same as leaving "parent" out.
            if (!e->contains("parent") || (*e)["parent"].is_null()) {
                roots.push_back(go);
                continue;
            }
            const json& p = (*e)["parent"];
            // A parent that is not an integer ends up as not found and gets the dangling reference
            // error.
            auto it = p.is_number_integer() ? ctx.objects.find(p.get<int64_t>()) : ctx.objects.end();
            if (it == ctx.objects.end()) {
                fail(describe(*e), "field \"parent\": dangling reference to object id " + detail::brief(p));
                roots.push_back(go);
                continue;
            }
            // If object 1 names 2 as parent and 2 names 1, the first link is made; at the second,
            // 1 is already below 2 and the link is refused.
            if (it->second == go || it->second->transform()->isChildOf(go->transform())) {
                fail(describe(*e), "field \"parent\": parenting cycle");
                roots.push_back(go);
                continue;
            }
            // Local values from the file stay local to the new parent.
            Transform* t = go->transform();
            Vector3 lp = t->localPosition();
            Quaternion lr = t->localRotation();
            Vector3 ls = t->localScale();
            t->setParent(it->second->transform(), false);
            t->setLocalPosition(lp);
            t->setLocalRotation(lr);
            t->setLocalScale(ls);
        }
    }

    // Runs after build() because a field may refer to an object that comes later in the file.
    // Clearing the list keeps a fixup from running twice.
    void resolveReferences() {
        for (auto& f : ctx.fixups) {
            std::string err = f();
            if (!err.empty()) errors.push_back(source + ": " + err);
        }
        ctx.fixups.clear();
    }

    void resolve() {
        resolveReferences();
        // Setters run only when every reference resolved, so they see complete values. One error
        // anywhere in the file means none of them is called.
        if (errors.empty() && runSetters) {
            for (auto& a : ctx.after)
                a();
        }
        ctx.after.clear();
    }
};

} // namespace

namespace {
// Builds with the lifecycle held; anything a field setter throws becomes an error line, so a
// damaged file can never leave the world half-built or the hold stuck.
void buildHeld(World& world, Builder& b, const json& doc) {
    // A count rather than a flag, so a load started during another one does not release the outer
    // hold.
    ++world.lifecycleHold;
    try {
        b.build(doc);
        b.resolve();
    } catch (const std::exception& e) {
        // Counting the exception as an error sends load() down its failure path, which removes the
        // objects already created.
        b.errors.push_back(b.source + ": " + e.what());
    }
    --world.lifecycleHold;
}
} // namespace

// On failure error holds only the readable part of the library's message, from "parse error at
// line" up to the last token read, and out is reset to null.
bool SceneLoader::parse(std::istream& in, json& out, std::string& error) {
    try {
        out = json::parse(in);
        return true;
    } catch (const json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: ...; last read: '...'"
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        if (auto p = what.find("; last read"); p != std::string::npos) what = what.substr(0, p);
        error = what;
        out = json();
        return false;
    }
}

// Either the whole document loads or the result carries errors and no objects. With activate false
// the objects are left for the caller to pass to activateLoaded.
LoadResult SceneLoader::load(World& world, const json& doc, const std::string& source, bool activate) {
    LoadResult result;
    Builder b{world, source};
    buildHeld(world, b, doc);
    if (!b.errors.empty()) {
        result.ok = false;
        result.errors = b.errors;
        // Destroying one object can take its children with it, so each is checked before it is
        // destroyed.
        for (auto it = b.created.rbegin(); it != b.created.rend(); ++it)
            if (!(*it)->isDestroyed()) world.destroyImmediate(*it);
        return result;
    }
    result.roots = b.roots;
    result.created = b.created;
    // Comes after buildHeld has released the lifecycle hold, when all objects, parents and
    // references are in place.
    if (activate) activateLoaded(world, b.created);
    return result;
}

void SceneLoader::activateLoaded(World& world, const std::vector<GameObject*>& objects) {
    // Activating one object may destroy another further down the list, so the state is tested at
    // each step.
    for (GameObject* go : objects)
        if (!go->isDestroyed()) world.activateObject(go);
}

// Does a full build in a throwaway world, so the caller's world gains no objects, and skips the
// property setters. An empty list means no errors were found.
std::vector<std::string> SceneLoader::check(const json& doc, const std::string& source) {
    World scratch;
    Builder b{scratch, source, false};
    buildHeld(scratch, b, doc);
    return b.errors;
}

json SceneLoader::save(const GameObject* root, bool dumpMode) {
    SaveContext ctx;
    ctx.mode = dumpMode ? SaveContext::Mode::Dump : SaveContext::Mode::File;
    std::vector<const GameObject*> order;
    std::function<void(const GameObject*)> walk = [&](const GameObject* go) {
        // Ids are given in a walk from parent to children before any field is written, so a field
        // can refer to an object that comes later. A root with children A and C, where A has child
        // B, gives root 1, A 2, B 3, C 4.
        ctx.ids[go] = static_cast<int64_t>(order.size() + 1);
        order.push_back(go);
        for (Transform* c : go->transform()->children())
            walk(c->gameObject());
    };
    walk(root);
    json objects = json::array();
    for (const GameObject* go : order) {
        json e;
        e["id"] = ctx.ids[go];
        e["name"] = go->name();
        e["tag"] = go->tag();
        e["layer"] = go->layer();
        e["active"] = go->activeSelf();
        // The saved root gets no "parent" even if it has one in the world, because that parent is
        // not part of the document.
        if (go != root) e["parent"] = ctx.ids[go->transform()->parent()->gameObject()];
        Transform* t = go->transform();
        // The root has no parent in the file, so its placement is written in world terms: a copy of
        // a child object appears where the original is.
        const bool isRoot = go == root;
        e["position"] = FieldCodec<Vector3>::toJson(isRoot ? t->position() : t->localPosition(), ctx);
        e["rotation"] = FieldCodec<Quaternion>::toJson(isRoot ? t->rotation() : t->localRotation(), ctx);
        e["scale"] = FieldCodec<Vector3>::toJson(isRoot ? t->lossyScale() : t->localScale(), ctx);
        json comps = json::array();
        for (auto& c : go->components()) {
            // The Transform is left out here because its values are already written as position,
            // rotation and scale.
            if (c->isDestroyed() || c.get() == t) continue;
            const TypeInfo* info = c->typeInfo();
            // A type that cannot be created by name would fail when the file is read back.
            if (!info || !info->create) continue;
            json ce;
            ce["type"] = info->name;
            ce["enabled"] = c->enabled();
            json fields = json::object();
            // Goes from the derived type to its bases and keeps the first field of a name, the
            // same choice TypeInfo::field makes on loading. Fields without a setter are left out
            // because the loader would reject them.
            for (const TypeInfo* ti = info; ti; ti = ti->base)
                for (auto& f : ti->fields)
                    if (f.set && !fields.contains(f.name)) fields[f.name] = f.get(*c, ctx);
            ce["fields"] = fields;
            comps.push_back(ce);
        }
        e["components"] = comps;
        objects.push_back(e);
    }
    return json{{"objects", objects}};
}

// Copies through JSON, so only registered fields with a setter carry over; other members start as
// the component's constructor leaves them. The copy has no parent and stands at the original's
// world placement.
GameObject* SceneLoader::clone(World& world, const GameObject* original) {
    if (!original || original->isDestroyed()) return nullptr;
    json doc = save(original);
    // The copy starts as active as the original is by itself.
    return instantiate(world, doc, "clone of " + original->name());
}

// Logs every error and returns null on failure. Extra roots in the document are loaded and
// activated too, but only the first is returned; a document with no objects also gives null,
// without a log line.
GameObject* SceneLoader::instantiate(World& world, const json& doc, const std::string& source) {
    LoadResult r = load(world, doc, source, true);
    if (!r.ok) {
        for (auto& e : r.errors)
            Log::error(e);
        return nullptr;
    }
    return r.roots.empty() ? nullptr : r.roots.front();
}

} // namespace engine
