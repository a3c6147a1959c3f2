/*
 * Turns described C++ values into JSON and back, and hands the references inside them to a
 * visitor. A Describe body binds each member through Field into closures that call the codec of
 * the member's type; the resulting field list drives reading, writing and visiting. List, array
 * and record codecs call the codecs of what they hold, so nested values recurse through the same
 * three functions. All reads share one ReadContext, which tracks the JSON path and gathers errors.
 * References are filled in later by its fixups, so a value that was read must stay at its address
 * until ResolveFixups has run.
 */
#pragma once
// The codecs, and the bodies of the builders and of registration: everything that needs the
// JSON library's full header. Only .cpp files include it (or a header only .cpp files include,
// like AssetRefCodec.h): those that describe a class or a record (TINY_CLASS, a Describe body),
// read or write a described value, or handle Json values.
#include <nlohmann/json.hpp>

#include "engine/core/ClassRegistry.h"

namespace engine {

// Erases the member's type: the closures keep just the member pointer, while Codec<M> is fixed at
// compile time. The object is passed as void* and cast straight to T*, so a caller must pass the
// address of the T itself, not that of a base subobject that may lie elsewhere.
template <typename T>
template <typename C, typename M>
RecordBuilder<T>& RecordBuilder<T>::Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](void* o, const Json& j, ReadContext& ctx) {
        return Codec<M>::Read(j, static_cast<T*>(o)->*member, ctx);
    };
    f.write = [member](const void* o, WriteContext& ctx) {
        return Codec<M>::Write(static_cast<const T*>(o)->*member, ctx);
    };
    f.visit = [member](void* o, RefVisitor& v) { Codec<M>::Visit(static_cast<T*>(o)->*member, v); };
    fields_.push_back(std::move(f));
    return *this;
}

// Adds the field as usual, then replaces its read closure; write and visit stay as the plain Field
// made them. The rule sees the value after conversion, so an integer that was clamped is judged by
// its clamped value.
template <typename T>
template <typename C, typename M>
RecordBuilder<T>& RecordBuilder<T>::Field(std::string name, M C::*member, std::string (*rule)(const M&)) {
    Field(std::move(name), member);
    FieldInfo& f = fields_.back();
    f.read = [member, rule](void* o, const Json& j, ReadContext& ctx) {
        M& value = static_cast<T*>(o)->*member;
        // When the codec fails, it has already reported why, so the rule is not asked about a
        // value that was not read.
        if (!Codec<M>::Read(j, value, ctx)) return false;
        const std::string why = rule(value);
        if (why.empty()) return true;
        // The member already holds the refused value here; the error and the false result are what
        // tell the caller.
        ctx.Error(why);
        return false;
    };
    return *this;
}

// Builds the field list of a record type on first use and shares it afterwards. Describe merely
// stores closures and does not ask for another record's list, so records that contain each other
// do not recurse while the list is being built.
template <typename T>
struct RecordInfo {
    static const std::vector<FieldInfo>& Fields() {
        static const std::vector<FieldInfo> fields = [] {
            std::vector<FieldInfo> f;
            RecordBuilder<T> b(f);
            T::Describe(b);
            return f;
        }();
        return fields;
    }
};

// Fills a ClassInfo from T's Describe and hands it to the registry. T must be default
// constructible for create and copyable for clone.
template <typename T>
const ClassInfo& ClassRegistry::Register(const char* name) {
    ClassInfo info;
    info.name = name;
    info.type = typeid(T);
    info.create = [] { return std::make_unique<T>(); };
    // The cast is unchecked, so the component passed in must really be a T. Component's copy
    // constructor copies just the Object part, so a clone starts with no game object and with its
    // lifecycle flags cleared.
    info.clone = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
    ClassBuilder<T> b(info);
    T::Describe(b);
    // The builder refers to info, so Describe has to finish before the move. The stored closures
    // hold member and method pointers, not info, and stay valid in the moved copy.
    return Add(std::move(info));
}

// Registers a component class at start-up under its C++ name.
#define TINY_CLASS(T) \
    static const ::engine::ClassInfo& tinyClassInfo_##T = ::engine::ClassRegistry::Register<T>(#T)

// ---------------------------------------------------------------- codecs

namespace detail {
std::string JsonTypeName(const Json& j);
}

namespace detail {
// A number written as a JSON string ("5000"), or null when the text is no number.
Json NumberInText(const Json& j);
}  // namespace detail

// A number that does not fit (2^31, 5165.5, "5000") is read as the nearest value the field
// holds, and the approximation is reported, so the caller can keep the original text.
template <typename T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static bool Read(const Json& j, T& out, ReadContext& ctx) {
        using Lim = std::numeric_limits<T>;
        Json fromText;
        // n points at the number to convert, while j stays the original value for messages. Text
        // that is no number becomes null and fails the check below.
        const Json* n = &j;
        if (j.is_string()) {
            fromText = detail::NumberInText(j);
            n = &fromText;
        }
        if (!n->is_number()) {
            ctx.Error("expected an integer, found " + detail::JsonTypeName(j));
            return false;
        }
        T value{};
        // Starts with the mildest complaint; a later one replaces it. \"5000\" is read as 5000 and
        // still reported as text.
        const char* why = n != &j ? " is written as text" : nullptr;
        // Must come before the signed test: the library's is_number_integer is also true for
        // unsigned numbers, and values above the int64 range would not survive get<int64_t>. In an
        // int field 2147483648 becomes 2147483647, which differs from the source and is reported.
        if (n->is_number_unsigned()) {
            const uint64_t v = n->template get<uint64_t>();
            value = v <= static_cast<uint64_t>(Lim::max()) ? static_cast<T>(v) : Lim::max();
            if (static_cast<uint64_t>(value) != v) why = " does not fit an integer field";
        } else if (n->is_number_integer()) {
            const int64_t v = n->template get<int64_t>();
            // Negative and non-negative values are compared separately so that no comparison mixes
            // signs. For an unsigned field min() is 0, so -5 becomes 0; for an 8-bit signed field
            // -200 becomes -128.
            value = v < 0 ? (Lim::is_signed && v >= static_cast<int64_t>(Lim::min()) ? static_cast<T>(v) : Lim::min())
                          : (static_cast<uint64_t>(v) <= static_cast<uint64_t>(Lim::max()) ? static_cast<T>(v) : Lim::max());
            if (static_cast<int64_t>(value) != v) why = " does not fit an integer field";
        } else {
            // 3.0 from another writer is still the integer 3.
            const double d = n->template get<double>();
            const double r = std::round(d);
            // The bounds are tested before the cast because converting an out-of-range double to
            // an integer is undefined. std::round takes halves away from zero, so 5165.5 becomes
            // 5166 and is reported as not whole.
            value = r <= static_cast<double>(Lim::min())   ? Lim::min()
                    : r >= static_cast<double>(Lim::max()) ? Lim::max()
                                                           : static_cast<T>(r);
            if (static_cast<double>(value) != r) why = " does not fit an integer field";
            else if (r != d) why = " is not a whole number";
        }
        out = value;
        // An approximation records an error yet returns true, because the field did receive a
        // value. A caller that cares about exactness must look at the context's errors, not at the
        // result alone.
        if (why) ctx.Error("number " + j.dump() + why + "; read as " + std::to_string(value));
        return true;
    }
    static Json Write(const T& v, WriteContext&) { return v; }
    static void Visit(T&, RefVisitor&) {}
};

template <>
struct Codec<bool> {
    static bool Read(const Json& j, bool& out, ReadContext& ctx);
    static Json Write(const bool& v, WriteContext&) { return v; }
    static void Visit(bool&, RefVisitor&) {}
};

template <>
struct Codec<float> {
    static bool Read(const Json& j, float& out, ReadContext& ctx);
    // Shortest text that reads back as the same float.
    static Json Write(const float& v, WriteContext&);
    static void Visit(float&, RefVisitor&) {}
};

template <>
struct Codec<double> {
    static bool Read(const Json& j, double& out, ReadContext& ctx);
    static Json Write(const double& v, WriteContext&);
    static void Visit(double&, RefVisitor&) {}
};

template <>
struct Codec<std::string> {
    static bool Read(const Json& j, std::string& out, ReadContext& ctx);
    static Json Write(const std::string& v, WriteContext&) { return v; }
    static void Visit(std::string&, RefVisitor&) {}
};

template <typename E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    // Accepts a number or a name and leaves out untouched on failure. Without a TINY_ENUM table an
    // integer is taken unchecked, and a name is refused because there is nothing to look it up in.
    static bool Read(const Json& j, E& out, ReadContext& ctx) {
        const EnumInfo* info = EnumDescription<E>::info;
        if (j.is_number_integer()) {
            int64_t v = j.get<int64_t>();
            if (!info || info->NameOf(static_cast<int>(v))) {
                out = static_cast<E>(v);
                return true;
            }
            ctx.Error(fmt_value(info, std::to_string(v)));
            return false;
        }
        if (j.is_string() && info) {
            if (auto v = info->ValueOf(j.get<std::string>())) {
                out = static_cast<E>(*v);
                return true;
            }
            ctx.Error(fmt_value(info, "\"" + j.get<std::string>() + "\""));
            return false;
        }
        ctx.Error("expected an enumeration name or number, found " + detail::JsonTypeName(j));
        return false;
    }
    // Stores the number, not the name: renaming an enumerator keeps stored data readable, while
    // renumbering changes its meaning.
    static Json Write(const E& v, WriteContext&) { return static_cast<int>(v); }
    static void Visit(E&, RefVisitor&) {}

private:
    static std::string fmt_value(const EnumInfo* info, const std::string& v) {
        return v + " is not a value of " + (info ? info->typeName : std::string("the enumeration"));
    }
};

template <typename T>
struct Codec<std::vector<T>> {
    // Null means an empty list and succeeds; another non-list value fails and leaves out as it
    // was.
    static bool Read(const Json& j, std::vector<T>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out.clear();
            return true;
        }
        if (!j.is_array()) {
            ctx.Error("expected a list, found " + detail::JsonTypeName(j));
            return false;
        }
        // Sized once and not grown, because reading a Ref element keeps a pointer to its slot for
        // the fixup. The move into out hands over the same buffer, so those pointers remain valid.
        std::vector<T> items(j.size());
        bool ok = true;
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, std::to_string(i));
            // Read stands left of && so that later elements are still read, and their errors
            // collected, after one fails. For a list of int, [1, \"x\", 3] gives 1, 0, 3 and
            // false: the bad element keeps its place.
            ok = Codec<T>::Read(j[i], items[i], ctx) && ok;
        }
        out = std::move(items);
        return ok;
    }
    static Json Write(const std::vector<T>& v, WriteContext& ctx) {
        Json a = Json::array();
        for (const T& item : v) a.push_back(Codec<T>::Write(item, ctx));
        return a;
    }
    static void Visit(std::vector<T>& v, RefVisitor& visitor) {
        for (T& item : v) Codec<T>::Visit(item, visitor);
    }
};

template <typename T, size_t N>
struct Codec<std::array<T, N>> {
    // Unlike a vector, null is refused and the length must match exactly. Elements are read in
    // place, so after a partial failure the good ones are already replaced.
    static bool Read(const Json& j, std::array<T, N>& out, ReadContext& ctx) {
        if (!j.is_array() || j.size() != N) {
            ctx.Error("expected a list of " + std::to_string(N) + ", found " + detail::JsonTypeName(j));
            return false;
        }
        bool ok = true;
        for (size_t i = 0; i < N; ++i) {
            ReadContext::Scope s(ctx, std::to_string(i));
            ok = Codec<T>::Read(j[i], out[i], ctx) && ok;
        }
        return ok;
    }
    static Json Write(const std::array<T, N>& v, WriteContext& ctx) {
        Json a = Json::array();
        for (const T& item : v) a.push_back(Codec<T>::Write(item, ctx));
        return a;
    }
    static void Visit(std::array<T, N>& v, RefVisitor& visitor) {
        for (T& item : v) Codec<T>::Visit(item, visitor);
    }
};

template <DescribedRecord T>
struct Codec<T> {
    static bool Read(const Json& j, T& out, ReadContext& ctx) {
        if (!j.is_object()) {
            ctx.Error("expected an object, found " + detail::JsonTypeName(j));
            return false;
        }
        const bool ok = ReadFields(RecordInfo<T>::Fields(), &out, j, ctx);
        // Runs even when some fields failed, and replaces what an earlier read had kept. The
        // constexpr test lets records without an otherMembers field compile.
        if constexpr (KeepsOtherMembers<T>) out.otherMembers = CollectOtherMembers(RecordInfo<T>::Fields(), j);
        return ok;
    }
    static Json Write(const T& v, WriteContext& ctx) {
        Json out = WriteFields(RecordInfo<T>::Fields(), &v, ctx);
        // Must follow WriteFields, so that the kept members come after the record's own.
        if constexpr (KeepsOtherMembers<T>) AddOtherMembers(out, v.otherMembers);
        return out;
    }
    static void Visit(T& v, RefVisitor& visitor) { VisitFields(RecordInfo<T>::Fields(), &v, visitor); }
};

namespace detail {
// Reads {"ref": id} or null, and asks for the target to be set once every object exists.
bool ReadRef(const Json& j, ReadContext& ctx, std::function<bool(Object*)> assign, const char* wanted);
Json WriteRef(const Object* target, WriteContext& ctx);
}  // namespace detail

template <typename T>
struct Codec<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
        // Cleared first, so a null or unresolved reference ends up empty instead of keeping its
        // earlier target.
        out.Reset();
        // The fixup writes through this raw pointer later, so the Ref must not move or be
        // destroyed before then.
        Ref<T>* slot = &out;
        return detail::ReadRef(j, ctx, [slot](Object* target) {
            // An id can name an object of another type; the cast then gives null and false tells
            // the fixup that the target does not fit.
            T* typed = dynamic_cast<T*>(target);
            if (!typed) return false;
            slot->Reset(typed);
            return true;
        }, typeid(T).name());
    }
    static Json Write(const Ref<T>& v, WriteContext& ctx) { return detail::WriteRef(v.Get(), ctx); }
    // Lists, arrays and records pass the visitor down to here, so a reference in a list inside a
    // record is reached too. It is passed as a mutable RefBase, which lets the visitor point it
    // elsewhere.
    static void Visit(Ref<T>& v, RefVisitor& visitor) { visitor.Visit(v); }
};

template <>
struct Codec<Vec2> {
    static bool Read(const Json& j, Vec2& out, ReadContext& ctx);
    static Json Write(const Vec2& v, WriteContext& ctx);
    static void Visit(Vec2&, RefVisitor&) {}
};

template <>
struct Codec<Vec3> {
    // [x, y] or [x, y, z]
    static bool Read(const Json& j, Vec3& out, ReadContext& ctx);
    static Json Write(const Vec3& v, WriteContext& ctx);
    static void Visit(Vec3&, RefVisitor&) {}
};

template <>
struct Codec<Color> {
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] with components 0..1
    static bool Read(const Json& j, Color& out, ReadContext& ctx);
    static Json Write(const Color& v, WriteContext& ctx);
    static void Visit(Color&, RefVisitor&) {}
};

}  // namespace engine
