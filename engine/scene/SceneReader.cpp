/*
 * Builds GameObject trees from JSON text. ReadScene and ReadTemplate parse the text and pass
 * object entries to ReadObject, which makes a new object or clones a template, lays the entry's
 * members over it, then adds components and calls itself for the children. Problems are reported
 * to the ReadContext, with the open Scopes marking the place in the JSON. A bad component or child
 * is left out and reading goes on, so a returned tree does not mean that the text had no errors.
 */
#include "engine/scene/SceneReader.h"

#include "engine/core/Codecs.h"
#include "engine/core/GameObject.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/scene/ContentJson.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Template.h"

namespace engine {
namespace {

// ReadObject reports any key outside this list, so a member it learns to read must be added here
// as well.
const std::vector<std::string> kObjectKeys = {"id", "name", "tag", "active", "position", "rotation",
                                              "scale", "components", "children", "template"};
// Passed to ReadFields with each component, because ReadObject handles these two keys itself.
const std::vector<std::string> kComponentKeys = {"type", "id"};

// A missing id is fine and registers nothing. The context receives a raw pointer, which still fits
// after the owning unique_ptr is moved into a parent or a list, since the object itself stays
// where it is.
bool ReadId(const Json& spec, ReadContext& ctx, Object* object) {
    auto it = spec.find("id");
    if (it == spec.end()) return true;
    ReadContext::Scope s(ctx, "id");
    if (!it->is_number_integer()) {
        ctx.Error("an id is an integer");
        return false;
    }
    ctx.RegisterId(it->get<int64_t>(), object);
    return true;
}

// An absent key leaves out untouched, which is how a cloned template keeps the values its entry
// does not override.
template <typename T>
void ReadMember(const Json& spec, const char* key, T& out, ReadContext& ctx) {
    auto it = spec.find(key);
    if (it == spec.end()) return;
    ReadContext::Scope s(ctx, key);
    Codec<T>::Read(*it, out, ctx);
}

}  // namespace

std::unique_ptr<GameObject> SceneReader::ReadObject(const Json& spec, ReadContext& ctx) {
    if (!spec.is_object()) {
        ctx.Error("an object entry is a JSON object");
        return nullptr;
    }
    std::unique_ptr<GameObject> object;
    if (auto t = spec.find("template"); t != spec.end()) {
        ReadContext::Scope s(ctx, "template");
        TemplateRef ref;
        if (Codec<TemplateRef>::Read(*t, ref, ctx) && ref.Get()) object = CloneTree(ref->Root());
        // Without the clone there is nothing to lay the members over, so the whole entry goes,
        // with its components and children.
        if (!object) return nullptr;
    } else {
        object = std::make_unique<GameObject>();
    }
    ReadId(spec, ctx, object.get());
    ReadMember(spec, "name", object->name, ctx);
    ReadMember(spec, "tag", object->tag, ctx);
    // Starts from the object's present state, so an entry without "active" keeps what the template
    // had.
    bool active = object->ActiveSelf();
    ReadMember(spec, "active", active, ctx);
    object->SetActive(active);
    ReadMember(spec, "position", object->transform.localPosition, ctx);
    ReadMember(spec, "rotation", object->transform.localRotation, ctx);
    if (auto it = spec.find("scale"); it != spec.end()) {
        ReadContext::Scope s(ctx, "scale");
        // A single number scales x and y and leaves z at 1: 2 gives {2, 2, 1}.
        if (it->is_number()) {
            float k = it->get<float>();
            object->transform.localScale = {k, k, 1};
        } else {
            Vec3 scale{1, 1, 1};
            if (Codec<Vec3>::Read(*it, scale, ctx)) {
                // A list of two sets x and y, and z becomes 1 whatever the codec left there: [2,
                // 3] gives {2, 3, 1}.
                if (it->size() == 2) scale.z = 1;
                object->transform.localScale = scale;
            }
        }
    }
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), it.key()) == kObjectKeys.end()) {
            ReadContext::Scope s(ctx, it.key());
            ctx.Error("an object has no member of this name");
        }
    }

    // Each entry creates a new component; none is matched against those a cloned template brought
    // along. The children below are handled the same way.
    if (auto comps = spec.find("components"); comps != spec.end()) {
        ReadContext::Scope s(ctx, "components");
        if (!comps->is_array()) ctx.Error("components are a list");
        else
            for (size_t i = 0; i < comps->size(); ++i) {
                ReadContext::Scope si(ctx, std::to_string(i));
                const Json& c = (*comps)[i];
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                    ctx.Error("a component needs a \"type\"");
                    continue;
                }
                std::string type = c["type"].get<std::string>();
                const ClassInfo* info = ClassRegistry::Find(type);
                // A class that is registered but has no create function gets the same error as an
                // unknown name.
                if (!info || !info->create) {
                    ctx.Error("there is no component type \"" + type + "\"");
                    continue;
                }
                std::unique_ptr<Component> component = info->create();
                ReadId(c, ctx, component.get());
                // Component fields are read with unknown members as errors, whatever the caller
                // chose; the caller's setting is put back afterwards so it holds for the rest of
                // the read.
                bool strict = ctx.unknownMembersAreErrors;
                ctx.unknownMembersAreErrors = true;
                ReadFields(info->fields, component.get(), c, ctx, kComponentKeys);
                ctx.unknownMembersAreErrors = strict;
                // Added after its fields are read, so the object receives a component that is
                // already filled in.
                object->AddComponent(std::move(component));
            }
    }
    if (auto children = spec.find("children"); children != spec.end()) {
        ReadContext::Scope s(ctx, "children");
        if (!children->is_array()) ctx.Error("children are a list");
        else
            for (size_t i = 0; i < children->size(); ++i) {
                ReadContext::Scope si(ctx, std::to_string(i));
                // The recursion goes as deep as the JSON does, which ParseContentJson limits for
                // texts read through ReadScene and ReadTemplate. A child that comes back null is
                // skipped, and its siblings keep their order.
                if (auto child = ReadObject((*children)[i], ctx)) object->AdoptChild(std::move(child));
            }
    }
    return object;
}

// An empty result can mean an unreadable text or a scene with no objects; the errors in ctx tell
// them apart.
std::vector<std::unique_ptr<GameObject>> SceneReader::ReadScene(const std::string& text, ReadContext& ctx) {
    std::vector<std::unique_ptr<GameObject>> roots;
    const std::optional<Json> parsed = ParseContentJson(text, ctx);
    if (!parsed) return roots;
    const Json& j = *parsed;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        ctx.Error("a scene is an object with a list \"objects\"");
        return roots;
    }
    ReadContext::Scope s(ctx, "objects");
    const Json& objects = j["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        ReadContext::Scope si(ctx, std::to_string(i));
        if (auto o = ReadObject(objects[i], ctx)) roots.push_back(std::move(o));
    }
    return roots;
}

// The top level of the text is itself one object entry, with no "objects" list around it.
std::unique_ptr<GameObject> SceneReader::ReadTemplate(const std::string& text, ReadContext& ctx) {
    const std::optional<Json> parsed = ParseContentJson(text, ctx);
    if (!parsed) return nullptr;
    return ReadObject(*parsed, ctx);
}

}  // namespace engine
