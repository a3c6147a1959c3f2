/*
 * Turns a catalogue that has been read into lists of errors and warnings. It starts from the
 * reader's errors, walks the structures once for bad numbers and missing icons, templates or
 * texts, and finally compares the stored tiers with freshly balanced ones. Messages carry the file
 * and JSON path in the reader's form, which also lets a check see that the reader has already
 * reported the same member.
 */
#include "CatalogueCheck.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/Codecs.h"
#include "engine/runtime/Log.h"

namespace catalogue {
namespace {

using game::StructureData;

// Reduces the tiers to their structure lists, so other tier members play no part in the
// comparison. Order counts: {1, 2} and {2, 1} differ.
std::vector<std::vector<int>> TierLists(const StructureData& data) {
    std::vector<std::vector<int>> out;
    for (const StructureData::Tier& t : data.tiers) out.push_back(t.structures);
    return out;
}

// The colon ends the path, so an error on a longer member name or on something nested below it
// does not match.
bool HasErrorAt(const CatalogueFile& file, const std::string& where) {
    for (const std::string& e : file.Errors())
        if (e.rfind(where + ":", 0) == 0) return true;
    return false;
}

}  // namespace

CheckReport CheckCatalogue(const CatalogueFile& file) {
    CheckReport report;
    report.errors = file.Errors();
    const StructureData& data = file.Data();
    std::vector<std::string> withoutTemplate;
    auto at = [&](size_t i, const char* member) { return fmt::format("{}: /structureData/{}/{}", file.Path(), i, member); };

    // A structure's ratingRequirement is used as an index into the tiers: with 5 tiers, 0 to 4
    // pass and 5 is an error. A negative one is reported with the other amounts and kept out of
    // the tier test, where the cast to size_t would turn it into a huge number.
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
            report.errors.push_back(fmt::format("{}: level {} has no tier (tier count {})",
                                                at(i, "ratingRequirement"), d.ratingRequirement, data.tiers.size()));

        // An icon the reader refused is already an error; only a missing one is worth a word.
        if (!d._icon.IsSet() && !HasErrorAt(file, at(i, "_icon")))
            report.warnings.push_back(at(i, "_icon") + ": no icon; the shop slot shows nothing");
        // Indexes are collected here and reported together after the loop.
        if (!d.structurePrefab.IsSet() && !HasErrorAt(file, at(i, "structurePrefab")))
            withoutTemplate.push_back(std::to_string(i));
        // The name is written out as JSON to get at its languages by key, so the check follows
        // whatever the codec writes. "ID" is skipped because it is not counted as a language.
        engine::WriteContext wctx;
        const engine::Json name = engine::Codec<game::StringT>::Write(d._name, wctx);
        std::vector<std::string> missing;
        for (auto& [language, text] : name.items())
            if (language != "ID" && text.get<std::string>().empty()) missing.push_back(language);
        if (!missing.empty())
            report.warnings.push_back(fmt::format("{}: no text in {}{}", at(i, "_name"), fmt::join(missing, ", "),
                                                  d._name.EN.empty() ? "" : " (English shows instead)"));
    }

    // One line for them all: a catalogue being filled in lacks many templates at once.
    if (!withoutTemplate.empty())
        report.warnings.push_back(fmt::format("{}: /structureData: no structurePrefab yet for {} of {} structures ({}); "
                                              "the shop cannot build them",
                                              file.Path(), withoutTemplate.size(), data.structureData.size(),
                                              fmt::join(withoutTemplate, ", ")));

    // Stale tiers are harmless to the game (it never reads them) but mislead the designer.
    if (report.errors.empty()) {
        // Balancing works on a copy, which leaves the tiers from the file to compare with. It
        // waits until there are no errors, so negative amounts and levels without a tier never
        // reach it.
        StructureData balanced = data;
        // Keeps what balancing may log out of the check's own output. Stderr logging is switched
        // on afterwards whatever it was before.
        engine::Log::SetStderr(false);
        balanced.Balance();
        engine::Log::SetStderr(true);
        if (TierLists(balanced) != TierLists(data))
            report.warnings.push_back(file.Path() + ": /tiers: not what balance gives; run `catalogue balance FILE --write`");
    }
    return report;
}

}  // namespace catalogue
