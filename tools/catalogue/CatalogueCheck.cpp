#include "CatalogueCheck.h"

#include <fmt/format.h>

#include "engine/runtime/Log.h"

namespace catalogue {
namespace {

using game::StructureData;

std::vector<std::vector<int>> TierLists(const StructureData& data) {
    std::vector<std::vector<int>> out;
    for (const StructureData::Tier& t : data.tiers) out.push_back(t.structures);
    return out;
}

}  // namespace

CheckReport CheckCatalogue(const CatalogueFile& file) {
    CheckReport report;
    report.errors = file.Errors();
    const StructureData& data = file.Data();
    auto at = [&](size_t i, const char* member) { return fmt::format("{}: /structureData/{}/{}", file.Path(), i, member); };

    for (size_t i = 0; i < data.structureData.size(); ++i) {
        const StructureData::Data& d = data.structureData[i];
        const std::pair<const char*, int> amounts[] = {{"price", d.price},
                                                       {"food", d.food},
                                                       {"structureRating", d.structureRating},
                                                       {"ratingRequirement", d.ratingRequirement}};
        for (auto [member, value] : amounts)
            if (value < 0) report.errors.push_back(fmt::format("{}: {} is negative", at(i, member), value));
        // Balance leaves event items out, so only the shop's structures need a tier.
        if (!d.eventItem && d.ratingRequirement >= 0 && static_cast<size_t>(d.ratingRequirement) >= data.tiers.size())
            report.errors.push_back(fmt::format("{}: level {} has no tier (the catalogue has {} tiers)",
                                                at(i, "ratingRequirement"), d.ratingRequirement, data.tiers.size()));

        if (!d._icon.IsSet()) report.warnings.push_back(at(i, "_icon") + ": no icon; the shop slot shows nothing");
        if (!d.structurePrefab.IsSet())
            report.warnings.push_back(at(i, "structurePrefab") + ": no template yet; the structure cannot be built");
        engine::WriteContext wctx;
        engine::Json name = engine::Codec<game::StringT>::Write(d._name, wctx);
        for (auto& [language, text] : name.items())
            if (language != "ID" && text.get<std::string>().empty())
                report.warnings.push_back(fmt::format("{}: no {} text{}", at(i, "_name"), language,
                                                      language == "EN" ? "" : " (English shows instead)"));
    }

    // Stale tiers are harmless to the game (it never reads them) but mislead the designer.
    if (report.errors.empty()) {
        StructureData balanced = data;
        engine::Log::SetStderr(false);
        balanced.Balance();
        engine::Log::SetStderr(true);
        if (TierLists(balanced) != TierLists(data))
            report.warnings.push_back(file.Path() + ": /tiers: not what balance gives; run `catalogue balance FILE --write`");
    }
    return report;
}

}  // namespace catalogue
