#pragma once
// One description per class: its fields (in declaration order) and its operations callable
// by name. Scene loading, templates, action lists, animation events, saved records and the
// content checker all read the same description.
//
//   struct Slot { int structureNum = -1; Ref<GameObject> anchor;
//                 static void Describe(RecordBuilder<Slot>& r) {
//                     r.Field("structureNum", &Slot::structureNum); r.Field("anchor", &Slot::anchor); } };
//   class Shop : public Behaviour { ... static void Describe(ClassBuilder<Shop>& c) {
//                     c.Field("slots", &Shop::slots); c.Operation("Open", &Shop::Open); } };
//   TINY_CLASS(Shop);   // in Shop.cpp
// The JSON library's full header stays out of here: the codecs and the builders' bodies are in
// engine/core/Codecs.h, which only the .cpp files that describe or convert values include.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace engine {

using Json = nlohmann::ordered_json;
class GameObject;

// ---------------------------------------------------------------- reading and writing

// Where a value is being read from, for messages that name the file and the JSON path.
class ReadContext {
public:
    explicit ReadContext(std::string file = "") : file_(std::move(file)) {}

    // Collects "file: /json/path: message".
    void Error(const std::string& message);
    const std::vector<std::string>& Errors() const { return errors_; }
    bool Ok() const { return errors_.empty(); }
    const std::string& File() const { return file_; }
    std::string Path() const;

    struct Scope {
        Scope(ReadContext& ctx, std::string key) : ctx_(ctx) { ctx_.path_.push_back(std::move(key)); }
        ~Scope() { ctx_.path_.pop_back(); }
        ReadContext& ctx_;
    };

    // Unknown members: errors in authored content, ignored in stored records.
    bool unknownMembersAreErrors = false;

    // Object references by id within the file; resolved after every object exists.
    using Fixup = std::function<void(Object* target, ReadContext& ctx)>;
    void AddFixup(int64_t id, Fixup fixup);
    void RegisterId(int64_t id, Object* object);
    // Runs every pending fixup; a missing id is an error naming the field.
    void ResolveFixups();

private:
    struct PendingFixup {
        int64_t id;
        std::string where;
        Fixup fixup;
    };
    std::string file_;
    std::vector<std::string> path_;
    std::vector<std::string> errors_;
    std::map<int64_t, Object*> ids_;
    std::vector<PendingFixup> fixups_;
};

// Writing: references become ids when the writer knows them, else null.
class WriteContext {
public:
    std::map<const Object*, int64_t> ids;
};

// Visits every reference inside a value (for remapping copies of templates).
class RefVisitor {
public:
    virtual ~RefVisitor() = default;
    virtual void Visit(RefBase& ref) = 0;
};

template <typename T, typename Enable = void>
struct Codec;  // Read(const Json&, T&, ReadContext&) -> bool; Write(const T&, WriteContext&) -> Json; Visit(T&, RefVisitor&)

// ---------------------------------------------------------------- enums

struct EnumInfo {
    std::string typeName;
    std::vector<std::pair<std::string, int>> values;
    const std::string* NameOf(int v) const;
    std::optional<int> ValueOf(const std::string& name) const;
};

template <typename E>
struct EnumDescription {
    static const EnumInfo* info;  // set by TINY_ENUM
};
template <typename E>
const EnumInfo* EnumDescription<E>::info = nullptr;

// Put it in the header that declares the enum: every user of the codec must see it.
#define TINY_ENUM(E, ...)                                                                      \
    template <>                                                                                \
    inline const ::engine::EnumInfo* ::engine::EnumDescription<E>::info = [] {                 \
        static ::engine::EnumInfo i{#E, {__VA_ARGS__}};                                        \
        return &i;                                                                             \
    }()

// ---------------------------------------------------------------- records

struct FieldInfo {
    std::string name;
    std::function<bool(void* object, const Json& value, ReadContext& ctx)> read;
    std::function<Json(const void* object, WriteContext& ctx)> write;
    std::function<void(void* object, RefVisitor& visitor)> visit;
};

template <typename T>
class RecordBuilder {
public:
    explicit RecordBuilder(std::vector<FieldInfo>& fields) : fields_(fields) {}

    template <typename C, typename M>
    RecordBuilder& Field(std::string name, M C::*member);
    // A field whose read value must also make sense: rule gives why it does not, or "".
    template <typename C, typename M>
    RecordBuilder& Field(std::string name, M C::*member, std::string (*rule)(const M&));

protected:
    std::vector<FieldInfo>& fields_;
};

// Reads members of a JSON object into fields, in declaration order; missing members keep
// their values. Returns false when any member had to be dropped.
bool ReadFields(const std::vector<FieldInfo>& fields, void* object, const Json& j, ReadContext& ctx,
                const std::vector<std::string>& reservedKeys = {});
Json WriteFields(const std::vector<FieldInfo>& fields, const void* object, WriteContext& ctx);
void VisitFields(const std::vector<FieldInfo>& fields, void* object, RefVisitor& v);

template <typename T>
concept DescribedRecord = requires(RecordBuilder<T>& b) { T::Describe(b); } && !std::is_base_of_v<Component, T>;

// Members of a stored record that its description does not name (a newer writer's), as a
// compact JSON object, or empty. A record with a field `otherMembers` of this type keeps them
// through a read and a write, after its own members, at whatever depth it sits.
struct OtherMembers {
    std::string json;
    bool Empty() const { return json.empty(); }
    bool operator==(const OtherMembers&) const = default;
};

template <typename T>
concept KeepsOtherMembers = requires(T& t) { requires std::is_same_v<decltype(t.otherMembers), OtherMembers>; };

// The members of j that no field names, as OtherMembers; and those put back after a record's own.
OtherMembers CollectOtherMembers(const std::vector<FieldInfo>& fields, const Json& j);
void AddOtherMembers(Json& record, const OtherMembers& other);

// ---------------------------------------------------------------- classes (components)

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component& target, const OpArg& arg)> call;
};

struct ClassInfo {
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const OperationInfo* FindOperation(const std::string& op) const;
    const FieldInfo* FindField(const std::string& field) const;
};

template <typename T>
class ClassBuilder : public RecordBuilder<T> {
public:
    ClassBuilder(ClassInfo& info) : RecordBuilder<T>(info.fields), info_(info) {}

    template <typename C>
    ClassBuilder& Operation(std::string name, void (C::*method)()) {
        info_.operations.push_back({std::move(name), ArgKind::None,
                                    [method](Component& t, const OpArg&) { (static_cast<T&>(t).*method)(); }});
        return *this;
    }
    template <typename C, typename A>
    ClassBuilder& Operation(std::string name, void (C::*method)(A)) {
        using Arg = std::remove_cvref_t<A>;
        constexpr ArgKind kind = std::is_same_v<Arg, int>           ? ArgKind::Int
                                 : std::is_same_v<Arg, float>       ? ArgKind::Float
                                 : std::is_same_v<Arg, bool>        ? ArgKind::Bool
                                 : std::is_same_v<Arg, std::string> ? ArgKind::String
                                                                    : ArgKind::None;
        static_assert(kind != ArgKind::None, "operations take no argument or one int, float, bool or string");
        info_.operations.push_back({std::move(name), kind, [method](Component& t, const OpArg& a) {
                                        (static_cast<T&>(t).*method)(std::get<Arg>(a));
                                    }});
        return *this;
    }

private:
    ClassInfo& info_;
};

class ClassRegistry {
public:
    static const ClassInfo* Find(const std::string& name);
    static const ClassInfo* Find(std::type_index type);
    static std::vector<const ClassInfo*> All();
    static const ClassInfo& Add(ClassInfo info);

    template <typename T>
    static const ClassInfo& Register(const char* name);
};

// Calls an operation by name on a component; logs and returns false when it has no such
// operation or the argument does not fit.
bool CallOperation(Component& target, const std::string& op, const OpArg& arg);

}  // namespace engine
