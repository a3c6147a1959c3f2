/*
 * Reads an asset reference from JSON as a name and writes it back as one. Reading checks the name
 * against the index for T::kKind but loads nothing; AssetRef::Get does that on first use.
 */
#pragma once
// The codec of asset references: the asset's name, checked against the index when read.
#include "engine/core/Codecs.h"
#include "engine/scene/Template.h"

namespace engine {

template <typename T>
struct Codec<AssetRef<T>> {
    static bool Read(const Json& j, AssetRef<T>& out, ReadContext& ctx) {
        if (j.is_null()) {
            out = AssetRef<T>();
            return true;
        }
        if (!j.is_string()) {
            ctx.Error(std::string("expected the name of a ") + AssetKindName(T::kKind) + ", found " +
                      detail::JsonTypeName(j));
            return false;
        }
        std::string name = j.get<std::string>();
        // An empty name passes unchecked as an unset reference, which Write turns into null.
        if (!name.empty() && !AssetIndex::Current().Has(T::kKind, name)) {
            ctx.Error(std::string("there is no ") + AssetKindName(T::kKind) + " named \"" + name + "\"");
            return false;
        }
        out = AssetRef<T>(name);
        return true;
    }
    static Json Write(const AssetRef<T>& v, WriteContext&) { return v.IsSet() ? Json(v.Name()) : Json(nullptr); }
    // The reference holds a name and no scene object, so there is nothing to remap.
    static void Visit(AssetRef<T>&, RefVisitor&) {}
};

}  // namespace engine
