/*
 * Holds the registered classes and moves their fields between JSON and objects. A class enters
 * through ClassRegistry::Add and is found by name or by C++ type; ReadFields, WriteFields and
 * VisitFields run each field's own function on an untyped object pointer, which must point to the
 * class the fields belong to. Reading notes problems in the ReadContext and carries on where it
 * can. References are queued while reading and assigned in ResolveFixups, so their targets must
 * have gone through RegisterId by then. CallOperation runs a registered operation by name.
 */
#include "engine/core/ClassRegistry.h"

#include "engine/core/Codecs.h"
#include "engine/core/NumberText.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/runtime/Log.h"

namespace engine {

// ---------------------------------------------------------------- contexts

std::string ReadContext::Path() const {
    // Joins the open scopes, so a field "volume" inside "clip" reads "/clip/volume", and the root
    // is "/".
    std::string p;
    for (const std::string& part : path_) p += "/" + part;
    return p.empty() ? "/" : p;
}

void ReadContext::Error(const std::string& message) {
    // A text with a problem in every one of a million entries says so in a few lines.
    constexpr size_t kListed = 100;
    // The first 100 messages are kept, the next becomes the closing notice, and with 101 entries
    // the rest are dropped here.
    if (errors_.size() > kListed) return;
    if (errors_.size() == kListed) {
        errors_.push_back(fmt::format("{}: further problems are not listed", file_.empty() ? "(text)" : file_));
        return;
    }
    errors_.push_back(fmt::format("{}: {}: {}", file_.empty() ? "(text)" : file_, Path(), message));
}

// The path is taken now because the scopes that form it have closed by the time the fixup runs.
void ReadContext::AddFixup(int64_t id, Fixup fixup) { fixups_.push_back({id, Path(), std::move(fixup)}); }

void ReadContext::RegisterId(int64_t id, Object* object) {
    // emplace leaves an existing entry alone, so after a duplicate id references still go to the
    // object registered first.
    if (!ids_.emplace(id, object).second) Error(fmt::format("id {} is used twice", id));
}

void ReadContext::ResolveFixups() {
    // The list is moved out first, so a fixup that queues another one does not grow the vector
    // being walked.
    std::vector<PendingFixup> pending = std::move(fixups_);
    fixups_.clear();
    for (PendingFixup& f : pending) {
        auto it = ids_.find(f.id);
        if (it == ids_.end()) {
            errors_.push_back(fmt::format("{}: {}: no object or component has id {}", file_, f.where, f.id));
            continue;
        }
        f.fixup(it->second, *this);
    }
}

// ---------------------------------------------------------------- enums

const std::string* EnumInfo::NameOf(int v) const {
    // When two names share a value, the one listed first is returned. The pointer leads into
    // values and lasts only while that list is unchanged.
    for (auto& [name, value] : values)
        if (value == v) return &name;
    return nullptr;
}

std::optional<int> EnumInfo::ValueOf(const std::string& name) const {
    for (auto& [n, value] : values)
        if (n == name) return value;
    return std::nullopt;
}

// ---------------------------------------------------------------- fields

bool ReadFields(const std::vector<FieldInfo>& fields, void* object, const Json& j, ReadContext& ctx,
                const std::vector<std::string>& reservedKeys) {
    bool ok = true;
    for (const FieldInfo& f : fields) {
        auto it = j.find(f.name);
        // An absent member is no error: the field keeps the value the object already had, which is
        // how defaults survive.
        if (it == j.end()) continue;
        ReadContext::Scope s(ctx, f.name);
        // The read stands left of && so that later fields are still read, and their problems
        // reported, after one has failed.
        ok = f.read(object, *it, ctx) && ok;
    }
    if (ctx.unknownMembersAreErrors) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            // Reserved keys are members the caller handles itself, so they are accepted here
            // without being fields.
            bool known = std::any_of(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == key; }) ||
                         std::find(reservedKeys.begin(), reservedKeys.end(), key) != reservedKeys.end();
            if (!known) {
                ReadContext::Scope s(ctx, key);
                ctx.Error("no such field");
                ok = false;
            }
        }
    }
    return ok;
}

// Keeps the members that match no field as JSON text, so AddOtherMembers can put them back on
// writing. With none left over the text is empty rather than "{}".
OtherMembers CollectOtherMembers(const std::vector<FieldInfo>& fields, const Json& j) {
    Json other = Json::object();
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == it.key(); }))
            other[it.key()] = it.value();
    return {other.empty() ? std::string() : other.dump()};
}

void AddOtherMembers(Json& record, const OtherMembers& other) {
    if (other.Empty()) return;
    // Parsed without exceptions: text that is not valid JSON gives a discarded value, which is not
    // an object, and the record stays as it was.
    const Json members = Json::parse(other.json, nullptr, false);
    if (!members.is_object()) return;
    // A member this version writes itself is never overwritten by a kept one.
    for (auto it = members.begin(); it != members.end(); ++it)
        if (!record.contains(it.key())) record[it.key()] = it.value();
}

// Json keeps insertion order, so members come out in the order the fields are listed.
Json WriteFields(const std::vector<FieldInfo>& fields, const void* object, WriteContext& ctx) {
    Json out = Json::object();
    for (const FieldInfo& f : fields) out[f.name] = f.write(object, ctx);
    return out;
}

void VisitFields(const std::vector<FieldInfo>& fields, void* object, RefVisitor& v) {
    for (const FieldInfo& f : fields) f.visit(object, v);
}

// ---------------------------------------------------------------- codecs

namespace detail {

std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        default: return "something else";
    }
}

// Returns the number a string spells, or null when there is none. The text goes through the JSON
// parser, so "1.5" and "2e3" count, while "+5", ".5" and "true" do not. The length limit keeps
// long strings away from the parser.
Json NumberInText(const Json& j) {
    if (!j.is_string()) return nullptr;
    const std::string& text = j.get_ref<const std::string&>();
    if (text.empty() || text.size() > 64) return nullptr;
    Json n = Json::parse(text, nullptr, false);
    return n.is_number() ? n : Json(nullptr);
}

bool ReadRef(const Json& j, ReadContext& ctx, std::function<bool(Object*)> assign, const char*) {
    // Null queues nothing, so the field keeps the reference it held before.
    if (j.is_null()) return true;
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_number_integer()) {
        ctx.Error("expected a reference {\"ref\": id} or null, found " + JsonTypeName(j));
        return false;
    }
    // Returning true below means only that the reference is well formed; whether the id exists and
    // is of the right kind shows when the fixup runs.
    ctx.AddFixup(j["ref"].get<int64_t>(), [assign = std::move(assign)](Object* target, ReadContext& c) {
        if (!assign(target)) c.Error("the referenced object is of the wrong kind");
    });
    return true;
}

Json WriteRef(const Object* target, WriteContext& ctx) {
    if (!target) return nullptr;
    auto it = ctx.ids.find(target);
    // A target that has no id in this write becomes null, so the output never names an id its
    // reader could not find.
    if (it == ctx.ids.end()) return nullptr;
    return Json{{"ref", it->second}};
}

}  // namespace detail

bool Codec<bool>::Read(const Json& j, bool& out, ReadContext& ctx) {
    if (j.is_boolean()) {
        out = j.get<bool>();
        return true;
    }
    ctx.Error("expected true or false, found " + detail::JsonTypeName(j));
    return false;
}

bool Codec<float>::Read(const Json& j, float& out, ReadContext& ctx) {
    const Json fromText = detail::NumberInText(j);
    // n refers either to j or to the local copy, and the address comparison further down uses this
    // to tell a number written as text from a plain one.
    const Json& n = j.is_string() ? fromText : j;
    if (!n.is_number()) {
        ctx.Error("expected a number, found " + detail::JsonTypeName(j));
        return false;
    }
    const double d = n.get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    // Clamped while still a double, because converting a value outside float's range is undefined:
    // 1e39 becomes about 3.4028e38. A clamped or text number is reported yet returns true, since
    // the field did get a usable value.
    out = static_cast<float>(std::clamp(d, -kMax, kMax));
    if (std::fabs(d) > kMax) ctx.Error(fmt::format("number {} does not fit a float field; read as {}", j.dump(), out));
    else if (&n != &j) ctx.Error(fmt::format("number {} is written as text; read as {}", j.dump(), out));
    return true;
}

Json Codec<float>::Write(const float& v, WriteContext&) {
    // JSON has no spelling for infinity or NaN; the library would write null, which Read refuses.
    if (!std::isfinite(v)) return 0.0;
    // The shortest decimal of the float, held as the double nearest to it, so the JSON
    // text is "0.1" rather than "0.10000000149011612" and still reads back exactly.
    return ShortestDouble(v);
}

bool Codec<double>::Read(const Json& j, double& out, ReadContext& ctx) {
    if (j.is_number()) {
        out = j.get<double>();
        return true;
    }
    const Json n = detail::NumberInText(j);
    if (n.is_number()) {
        out = n.get<double>();
        ctx.Error(fmt::format("number {} is written as text; read as {}", j.dump(), out));
        return true;
    }
    ctx.Error("expected a number, found " + detail::JsonTypeName(j));
    return false;
}

Json Codec<double>::Write(const double& v, WriteContext&) { return std::isfinite(v) ? v : 0.0; }

bool Codec<std::string>::Read(const Json& j, std::string& out, ReadContext& ctx) {
    if (j.is_string()) {
        out = j.get<std::string>();
        return true;
    }
    ctx.Error("expected a string, found " + detail::JsonTypeName(j));
    return false;
}

namespace {
// Fills out with min to max numbers; out must have room for max. Entries beyond the list's length
// are left alone, so callers preset them with defaults. A failure may come after some were
// written, which is why callers pass a local array and copy it only on success.
bool ReadFloats(const Json& j, float* out, size_t min, size_t max, ReadContext& ctx) {
    if (!j.is_array() || j.size() < min || j.size() > max) {
        ctx.Error(fmt::format("expected a list of {} to {} numbers, found {}", min, max, detail::JsonTypeName(j)));
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error("expected numbers in the list");
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}
}  // namespace

bool Codec<Vec2>::Read(const Json& j, Vec2& out, ReadContext& ctx) {
    float v[2] = {0, 0};
    if (!ReadFloats(j, v, 2, 2, ctx)) return false;
    out = {v[0], v[1]};
    return true;
}

Json Codec<Vec2>::Write(const Vec2& v, WriteContext& ctx) {
    return Json::array({Codec<float>::Write(v.x, ctx), Codec<float>::Write(v.y, ctx)});
}

bool Codec<Vec3>::Read(const Json& j, Vec3& out, ReadContext& ctx) {
    float v[3] = {0, 0, 0};
    // Two numbers are enough, and z then stays 0; Write leaves out a zero z to match.
    if (!ReadFloats(j, v, 2, 3, ctx)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

Json Codec<Vec3>::Write(const Vec3& v, WriteContext& ctx) {
    Json a = Json::array({Codec<float>::Write(v.x, ctx), Codec<float>::Write(v.y, ctx)});
    if (v.z != 0) a.push_back(Codec<float>::Write(v.z, ctx));
    return a;
}

bool Codec<Color>::Read(const Json& j, Color& out, ReadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Reads two hex digits as 0..1. stoi throws on text that is not a number, so this may run
        // only once valid holds. "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with
        // alpha 1 because the text has no fourth pair.
        auto hex = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
        bool valid = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                     s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!valid) {
            ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
            return false;
        }
        out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return true;
    }
    // Preset to 1, so a list of three numbers gives an opaque colour.
    float v[4] = {1, 1, 1, 1};
    if (!ReadFloats(j, v, 3, 4, ctx)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Written as four numbers even if the colour was read from hex text, so fractions finer than 1/255
// are not lost.
Json Codec<Color>::Write(const Color& v, WriteContext& ctx) {
    return Json::array({Codec<float>::Write(v.r, ctx), Codec<float>::Write(v.g, ctx), Codec<float>::Write(v.b, ctx),
                        Codec<float>::Write(v.a, ctx)});
}

// ---------------------------------------------------------------- registry

namespace {

// classes owns every ClassInfo and the two maps only point to them. Each sits in its own
// allocation, so pointers handed out earlier stay valid when the vector grows.
struct Registry {
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::map<std::string, ClassInfo*> byName;
    std::map<std::type_index, ClassInfo*> byType;
};

Registry& TheRegistry() {
    // Built on first use, so a class registered during static initialisation finds it ready
    // whatever order the source files are initialised in.
    static Registry r;
    return r;
}

}  // namespace

const OperationInfo* ClassInfo::FindOperation(const std::string& op) const {
    for (const OperationInfo& o : operations)
        if (o.name == op) return &o;
    return nullptr;
}

const FieldInfo* ClassInfo::FindField(const std::string& field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const ClassInfo* ClassRegistry::Find(const std::string& name) {
    auto& r = TheRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::Find(std::type_index type) {
    auto& r = TheRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::All() {
    std::vector<const ClassInfo*> out;
    for (auto& c : TheRegistry().classes) out.push_back(c.get());
    return out;
}

const ClassInfo& ClassRegistry::Add(ClassInfo info) {
    auto& r = TheRegistry();
    auto owned = std::make_unique<ClassInfo>(std::move(info));
    ClassInfo* raw = owned.get();
    r.classes.push_back(std::move(owned));
    // Indexing replaces an existing entry: after a second class with the same name or type,
    // lookups find the newer one, while All still lists both.
    r.byName[raw->name] = raw;
    r.byType[raw->type] = raw;
    return *raw;
}

// typeid looks at the object's dynamic type, so a base reference finds the derived class's entry.
// An unregistered type gives null, and inside a constructor or destructor the type is the one
// being built or torn down.
const ClassInfo* Component::Class() const { return ClassRegistry::Find(std::type_index(typeid(*this))); }

// Looks the operation up in the target's own class, converts the argument to the declared kind and
// only then calls it. False means that nothing was called and the reason was logged; true says
// only that the call was made.
bool CallOperation(Component& target, const std::string& op, const OpArg& arg) {
    const ClassInfo* info = target.Class();
    const OperationInfo* operation = info ? info->FindOperation(op) : nullptr;
    // A component without an object still gets a usable log line, with "?" as its place.
    std::string where = target.gameObject() ? target.gameObject()->Path() : std::string("?");
    if (!operation) {
        Log::Error("{}: {} has no operation {}", where, info ? info->name : std::string("component"), op);
        return false;
    }
    OpArg converted;
    // The operation receives converted, not arg, so it can rely on the kind it declared. From here
    // info cannot be null, because an operation was found through it.
    if (!ConvertArg(arg, operation->arg, converted)) {
        Log::Error("{}: {}.{} takes {}, not {}", where, info->name, op, ArgKindName(operation->arg),
                   ArgKindName(KindOf(arg)));
        return false;
    }
    operation->call(target, converted);
    return true;
}

}  // namespace engine
