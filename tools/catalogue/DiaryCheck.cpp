/*
 * Loads a diary and reports on it in two separate steps: ReadDiary parses the file, and CheckDiary
 * judges the parsed entries. Errors come from the game's own rules, gathered through a ReadContext
 * and then sorted by entry. Warnings are worked out here in one pass over the entries, covering
 * repeated pictures, missing translations and quests with nothing to reach. Neither step changes
 * the diary or stops at the first problem.
 */
#include "DiaryCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/scene/AssetIndex.h"

namespace catalogue {
using game::DiaryData;
using Type = DiaryData::Data::DiaryType;

std::shared_ptr<DiaryData> ReadDiary(const std::string& path, std::vector<std::string>& errors) {
    auto text = engine::ReadFileBytes(path);
    if (!text) {
        errors.push_back(path + ": cannot read the file");
        return nullptr;
    }
    engine::ReadContext ctx(path);
    // A misspelt member name is reported instead of being passed over.
    ctx.unknownMembersAreErrors = true;
    auto data = DiaryData::FromText(*text, ctx);
    for (const std::string& e : ctx.Errors()) errors.push_back(e);
    return data;
}

namespace {

// The pointers lead into s, so s must outlive the list.
std::vector<std::pair<const char*, const std::string*>> Languages(const game::StringT& s) {
    return {{"EN", &s.EN}, {"SP", &s.SP}, {"FR", &s.FR}, {"ptBR", &s.ptBR}, {"RU", &s.RU},
            {"CNSimplified", &s.CNSimplified}, {"CNTaiwan", &s.CNTaiwan}, {"JPN", &s.JPN}, {"GER", &s.GER},
            {"ITA", &s.ITA}, {"KOR", &s.KOR}, {"VIET", &s.VIET}, {"MY", &s.MY}, {"THAI", &s.THAI}};
}

}  // namespace

DiaryReport CheckDiary(const DiaryData& diary, const game::StructureData* structures) {
    DiaryReport r;
    // The mistakes the game itself refuses are its own rule; the tool adds the warnings.
    engine::ReadContext ctx("diary");
    DiaryData::CheckEntries(diary, ctx);
    if (structures) DiaryData::CheckStructureNumbers(diary, *structures, ctx);
    r.errors = ctx.Errors();
    // Entry by entry, as the warnings are listed.
    auto entryOf = [](const std::string& e) {
        const size_t at = e.find("/data/");
        // Skips the six characters of "/data/" and reads the digits after it: "/data/12/name"
        // gives 12. A message without that path counts as 0 and sorts with the first entry.
        return at == std::string::npos ? 0ul : std::strtoul(e.c_str() + at + 6, nullptr, 10);
    };
    // Stable, so messages about one entry keep the order in which they were found.
    std::stable_sort(r.errors.begin(), r.errors.end(),
                     [&](const std::string& a, const std::string& b) { return entryOf(a) < entryOf(b); });
    std::map<std::string, size_t> pictures;
    for (size_t i = 0; i < diary.data.size(); ++i) {
        const DiaryData::Data& e = diary.data[i];
        std::string at = fmt::format("entry {} ({})", i, e._name.EN.empty() ? "no name" : e._name.EN);
        if (e.diaryImage.IsSet())
            if (auto [it, fresh] = pictures.emplace(e.diaryImage.Name(), i); !fresh)
                r.warnings.push_back(fmt::format("{}: the same picture as entry {}; finding by picture gives the last", at, it->second));
        for (const auto* text : {&e._name, &e._description}) {
            std::string missing;
            // Collects the gaps into one warning per text, such as "SP, KOR".
            for (const auto& [code, value] : Languages(*text))
                if (value->empty()) missing += (missing.empty() ? "" : ", ") + std::string(code);
            if (!missing.empty())
                r.warnings.push_back(fmt::format("{}: {} has no text in {}", at, text == &e._name ? "the name" : "the description", missing));
        }
        if (e.diaryType == Type::IslandFluffyCount && e.TotalFluffyNum <= 0)
            r.warnings.push_back(at + ": no fluffy needed, so it is met on the first island visited");
        if (e.diaryType == Type::StructureBuilt && e.StructureBuiltNum.empty())
            r.warnings.push_back(at + ": no structure listed, so it is met on the first island visited");
    }
    return r;
}

}  // namespace catalogue
