/*
 * Reads a diary and checks its entries against the asset index and, when one is given, the
 * structure catalogue. Reading and checking are separate steps: the first reports what the reader
 * refused, the second looks for entries that could not work or look unfinished. Both number or
 * locate their findings, so several can be mended in one go.
 */
#include "DiaryCheck.h"

#include <fmt/format.h>

#include <map>

#include "engine/scene/AssetIndex.h"

namespace catalogue {
using game::DiaryData;
using Type = DiaryData::Data::DiaryType;

// Errors are added to the caller's list without clearing it. A null result means there is no diary
// to check, but a diary can also come back along with errors, so the list has to be looked at as
// well.
std::shared_ptr<DiaryData> ReadDiary(const std::string& path, std::vector<std::string>& errors) {
    auto text = engine::ReadFileBytes(path);
    if (!text) {
        errors.push_back(path + ": cannot read the file");
        return nullptr;
    }
    engine::ReadContext ctx(path);
    ctx.unknownMembersAreErrors = true;
    auto data = DiaryData::FromText(*text, ctx);
    for (const std::string& e : ctx.Errors()) errors.push_back(e);
    return data;
}

namespace {

// Pairs the code shown in messages with a pointer into the given text, which must outlive the
// result. A language added to StringT has to be added here too, or its gaps go unreported.
std::vector<std::pair<const char*, const std::string*>> Languages(const game::StringT& s) {
    return {{"EN", &s.EN}, {"SP", &s.SP}, {"FR", &s.FR}, {"ptBR", &s.ptBR}, {"RU", &s.RU},
            {"CNSimplified", &s.CNSimplified}, {"CNTaiwan", &s.CNTaiwan}, {"JPN", &s.JPN}, {"GER", &s.GER},
            {"ITA", &s.ITA}, {"KOR", &s.KOR}, {"VIET", &s.VIET}, {"MY", &s.MY}, {"THAI", &s.THAI}};
}

}  // namespace

// Expects the asset index to be filled, since island names are looked up among its scenes. Passing
// null for structures skips the structure number checks.
DiaryReport CheckDiary(const DiaryData& diary, const game::StructureData* structures) {
    DiaryReport r;
    const auto& index = engine::AssetIndex::Current();
    // Maps a picture name to the first entry using it; emplace does not overwrite. If entries 2, 5
    // and 7 share a picture, 5 and 7 are both warned about and both messages name 2.
    std::map<std::string, size_t> pictures;
    // With 10 structures, 0 to 9 are known, while -1 and 10 are not. The sign is tested before the
    // cast, which would turn -1 into a huge number.
    auto structureKnown = [&](int n) {
        return !structures || (n >= 0 && static_cast<size_t>(n) < structures->structureData.size());
    };
    for (size_t i = 0; i < diary.data.size(); ++i) {
        const DiaryData::Data& e = diary.data[i];
        std::string at = fmt::format("entry {} ({})", i, e._name.EN.empty() ? "no name" : e._name.EN);
        if (!e.diaryImage.IsSet()) r.errors.push_back(at + ": no picture");
        else if (auto [it, fresh] = pictures.emplace(e.diaryImage.Name(), i); !fresh)
            r.warnings.push_back(fmt::format("{}: the same picture as entry {}; finding by picture gives the last", at, it->second));
        for (const auto* text : {&e._name, &e._description}) {
            std::string missing;
            for (const auto& [code, value] : Languages(*text))
                if (value->empty()) missing += (missing.empty() ? "" : ", ") + std::string(code);
            if (!missing.empty())
                r.warnings.push_back(fmt::format("{}: {} has no text in {}", at, text == &e._name ? "the name" : "the description", missing));
        }
        if (e.collected) r.errors.push_back(at + ": stored as collected, so it is never tested or awarded");
        // Which members matter depends on the entry's type, so members belonging to other types
        // are not looked at.
        switch (e.diaryType) {
            case Type::StructureActivity:
                if (!structureKnown(e.structureNum))
                    r.errors.push_back(fmt::format("{}: structure {} is not in the structure catalogue", at, e.structureNum));
                break;
            case Type::IslandUpgradeActivity:
            case Type::IslandActivity: {
                if (!index.Has(engine::AssetKind::Scene, e.islandName))
                    r.errors.push_back(fmt::format("{}: there is no island scene \"{}\"", at, e.islandName));
                // The two island types differ in the number they use. Just its sign is checked; no
                // upper limit is tested here.
                int n = e.diaryType == Type::IslandActivity ? e.fluffyActivityNum : e.upgradeNum;
                if (n < 0) r.errors.push_back(fmt::format("{}: a negative {} number", at, e.diaryType == Type::IslandActivity ? "fluffy" : "upgrade"));
                break;
            }
            case Type::IslandFluffyCount:
                if (e.TotalFluffyNum <= 0) r.warnings.push_back(at + ": no fluffy needed, so it is met on the first island visited");
                break;
            case Type::StructureBuilt:
                // An empty list earns the warning and leaves the loop below nothing to do;
                // otherwise each unknown number gets an error of its own.
                if (e.StructureBuiltNum.empty()) r.warnings.push_back(at + ": no structure listed, so it is met on the first island visited");
                for (int n : e.StructureBuiltNum)
                    if (!structureKnown(n))
                        r.errors.push_back(fmt::format("{}: structure {} is not in the structure catalogue", at, n));
                break;
        }
    }
    return r;
}

}  // namespace catalogue
