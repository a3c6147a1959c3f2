// catalogue: designer tools for the structure catalogue (assets/data/structures.json).
//   catalogue balance FILE [--write] [--tiers N]   refill the tiers from each structure's level
//   catalogue find FILE SPRITE-NAME                 number of the last structure with that icon
//   catalogue check FILE                            validate the file against the staged assets
//   catalogue diary-find FILE SPRITE-NAME           number of the last diary entry with that picture
//   catalogue diary-check FILE [--structures FILE]  validate a diary catalogue
// Every command takes --assets DIR, the staged asset folder whose index names every sprite
// and template. Exit codes: 0 done, 1 check failed / nothing found / not written, 2 bad use.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <optional>
#include <string>

#include "CatalogueCheck.h"
#include "CatalogueFile.h"
#include "DiaryCheck.h"
#include "engine/scene/AssetIndex.h"

#ifndef CATALOGUE_DEFAULT_ASSETS
// A build that defines its own folder wins over this one, and --assets wins over both.
#define CATALOGUE_DEFAULT_ASSETS "assets"
#endif

namespace {

using catalogue::CatalogueFile;
using game::StructureData;

constexpr const char* kUsage =
    "usage: catalogue [--assets DIR] balance FILE [--write] [--tiers N]\n"
    "       catalogue [--assets DIR] find FILE SPRITE-NAME\n"
    "       catalogue [--assets DIR] check FILE\n"
    "       catalogue [--assets DIR] diary-find FILE SPRITE-NAME\n"
    "       catalogue [--assets DIR] diary-check FILE [--structures FILE]\n"
    "       catalogue --help\n";

void PrintErrors(const std::vector<std::string>& errors, const char* label) {
    for (const std::string& e : errors) fmt::print(stderr, "{}: {}\n", label, e);
}

// Adds a plain s for every count but 1, so 0 gives "0 errors". A word with another plural, such as
// entry, must be formatted by the caller.
std::string Plural(size_t n, const char* word) { return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s"); }

// A number outside the catalogue gives a placeholder instead of a read past the end, and an empty
// English name gives another, so a tier line has some text after each number.
std::string NameOf(const StructureData& data, int number) {
    if (number < 0 || static_cast<size_t>(number) >= data.structureData.size()) return "(not in the catalogue)";
    const std::string& en = data.structureData[static_cast<size_t>(number)]._name.EN;
    return en.empty() ? "(no name)" : en;
}

void PrintTiers(const StructureData& data) {
    if (data.tiers.empty()) fmt::print("no tiers\n");
    for (size_t t = 0; t < data.tiers.size(); ++t) {
        std::string line;
        for (int n : data.tiers[t].structures) line += fmt::format("{}{} {}", line.empty() ? "" : ", ", n, NameOf(data, n));
        fmt::print("tier {}: {}\n", t, line.empty() ? "(none)" : line);
    }
}

// The new tiers are made and printed in memory first, so without --write this is a dry run that
// returns 0 even when structures were skipped. Writing needs a read without errors, no skipped
// structure and a real change.
int Balance(CatalogueFile& file, bool write, int tierCount) {
    StructureData& data = file.Data();
    // -1 is main's default and keeps the number of tiers the file has; 0 is a real request and
    // removes them all. The resize comes before Balance() so that the refill works on the
    // requested count.
    if (tierCount >= 0) data.tiers.resize(static_cast<size_t>(tierCount));
    int skipped = data.Balance();
    PrintTiers(data);
    if (!write) return 0;
    // Either cause blocks the write, but one message is printed: skipped structures come first, as
    // main has already shown the read errors as warnings.
    if (!file.Errors().empty() || skipped > 0) {
        fmt::print(stderr, "not written: {}\n",
                   skipped > 0 ? "some structures need a level that has no tier (add tiers with --tiers N)"
                               : "the file has errors; a value that could not be read would put a structure in the wrong tier");
        return 1;
    }
    // Nothing to store counts as success, and the file is not touched.
    if (!file.TiersChanged()) {
        fmt::print("{}: tiers unchanged\n", file.Path());
        return 0;
    }
    std::string error;
    if (!file.WriteTiers(error)) {
        fmt::print(stderr, "not written: {}\n", error);
        return 1;
    }
    fmt::print("{}: tiers written\n", file.Path());
    return 0;
}

// The search takes its key from objectToBeFound and leaves its answer in structureNum, so the key
// must be set before FindObject(). The number is printed whether or not there was a match; a
// script has to look at the exit code.
int Find(CatalogueFile& file, const std::string& sprite) {
    StructureData& data = file.Data();
    if (!engine::AssetIndex::Current().Has(engine::AssetKind::Sprite, sprite))
        fmt::print(stderr, "warning: there is no sprite named \"{}\" in the asset index\n", sprite);
    data.objectToBeFound = engine::SpriteRef(sprite);
    bool found = data.FindObject();
    // FindObject's own log line says when nothing matched.
    fmt::print("{}\n", data.structureNum);
    return found ? 0 : 1;
}

// Warnings alone still pass with exit code 0. The ok line goes to stdout, while the problems and
// the FAILED line go to stderr.
int Check(const CatalogueFile& file) {
    catalogue::CheckReport report = catalogue::CheckCatalogue(file);
    PrintErrors(report.warnings, "warning");
    PrintErrors(report.errors, "error");
    const StructureData& data = file.Data();
    if (!report.errors.empty()) {
        fmt::print(stderr, "{}: FAILED: {}, {}\n", file.Path(), Plural(report.errors.size(), "error"),
                   Plural(report.warnings.size(), "warning"));
        return 1;
    }
    fmt::print("{}: ok: {}, {}, {}\n", file.Path(), Plural(data.structureData.size(), "structure"),
               Plural(data.tiers.size(), "tier"), Plural(report.warnings.size(), "warning"));
    return 0;
}

// Read problems are labelled warnings if there is still a diary to search and errors if there is
// none. Unlike Find, this prints a number only on a match.
int DiaryFind(const std::string& path, const std::string& sprite) {
    std::vector<std::string> errors;
    auto diary = catalogue::ReadDiary(path, errors);
    PrintErrors(errors, diary ? "warning" : "error");
    if (!diary) return 1;
    if (!engine::AssetIndex::Current().Has(engine::AssetKind::Sprite, sprite))
        fmt::print(stderr, "warning: there is no sprite named \"{}\" in the asset index\n", sprite);
    diary->iconToBeFound = engine::SpriteRef(sprite);
    if (!diary->LookForData()) {
        fmt::print(stderr, "no diary entry has the picture \"{}\"\n", sprite);
        return 1;
    }
    fmt::print("{}\n", diary->diaryNumToBeFound);
    return 0;
}

// A diary that was read with errors is still checked, so one run shows both kinds of problem, but
// those read errors make the command fail.
int DiaryCheckCommand(const std::string& path, const std::string& structuresPath) {
    std::vector<std::string> errors;
    auto diary = catalogue::ReadDiary(path, errors);
    // Declared outside the if because CheckDiary gets a pointer into it; it has to outlive that
    // call. It stays empty without --structures.
    std::optional<CatalogueFile> structures;
    if (!structuresPath.empty()) {
        structures.emplace();
        if (!structures->Read(structuresPath)) {
            PrintErrors(structures->Errors(), "error");
            return 1;
        }
    }
    catalogue::DiaryReport report;
    if (diary) report = catalogue::CheckDiary(*diary, structures ? &structures->Data() : nullptr);
    // Read errors go to the front, so they are printed before the ones the check found.
    report.errors.insert(report.errors.begin(), errors.begin(), errors.end());
    PrintErrors(report.warnings, "warning");
    PrintErrors(report.errors, "error");
    if (!diary || !report.errors.empty()) {
        fmt::print(stderr, "{}: FAILED: {}, {}\n", path, Plural(report.errors.size(), "error"),
                   Plural(report.warnings.size(), "warning"));
        return 1;
    }
    fmt::print("{}: ok: {}, {}\n", path, fmt::format("{} {}", diary->data.size(), diary->data.size() == 1 ? "entry" : "entries"), Plural(report.warnings.size(), "warning"));
    return 0;
}

// CLI11 reports a misspelt command as a missing one; say what was typed instead.
std::optional<std::string> UnknownCommand(int argc, char** argv) {
    // The first word that is neither an option nor the folder after --assets is taken as the
    // command. For "--assets out blance" the loop steps over out and reports blance. A known
    // command, or no word, gives nullopt, and main falls back to CLI11's own message.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Only the two-word form needs this step; "--assets=DIR" is a single argument and is
        // passed over by the dash test below.
        if (a == "--assets") {
            ++i;
            continue;
        }
        if (a.empty() || a[0] == '-') continue;
        if (a == "balance" || a == "find" || a == "check" || a == "diary-find" || a == "diary-check") return std::nullopt;
        return "unknown command \"" + a + "\"";
    }
    return std::nullopt;
}

}  // namespace

// Parses the command line, opens the asset index and hands over to one command function, whose
// result becomes the exit code. The diary commands branch off before CatalogueFile reads FILE,
// because their FILE is a diary.
int main(int argc, char** argv) {
    CLI::App app{"Designer tools for the structure catalogue.", "catalogue"};
    app.require_subcommand(1);
    app.fallthrough();  // --assets may also come after the command

    std::string assets = CATALOGUE_DEFAULT_ASSETS;
    app.add_option("--assets", assets, "staged asset folder (holds index.json)")->capture_default_str();

    // These are bound to options of several subcommands. That works because require_subcommand(1)
    // accepts exactly one command per run.
    std::string file, sprite;
    bool write = false;
    // Lies outside the 0 to 1000 that --tiers accepts, so it can only mean that the option was not
    // given.
    int tierCount = -1;
    CLI::App* balance = app.add_subcommand("balance", "refill every tier with the structures of its level and print the tiers");
    balance->add_option("FILE", file, "catalogue file")->required()->check(CLI::ExistingFile);
    balance->add_flag("--write", write, "store the new tiers in FILE, leaving everything else as it is");
    balance->add_option("--tiers", tierCount, "make the catalogue have N tiers before balancing")
        ->check(CLI::Range(0, 1000));
    CLI::App* find = app.add_subcommand("find", "print the number of the last structure whose icon is SPRITE-NAME");
    find->add_option("FILE", file, "catalogue file")->required()->check(CLI::ExistingFile);
    find->add_option("SPRITE-NAME", sprite, "sprite name, e.g. structures/fountain")->required();
    CLI::App* check = app.add_subcommand("check", "validate names, amounts and levels; exit 1 on any error");
    check->add_option("FILE", file, "catalogue file")->required()->check(CLI::ExistingFile);

    std::string structuresPath;
    CLI::App* diaryFind = app.add_subcommand("diary-find", "print the number of the last diary entry whose picture is SPRITE-NAME");
    diaryFind->add_option("FILE", file, "diary catalogue file")->required()->check(CLI::ExistingFile);
    diaryFind->add_option("SPRITE-NAME", sprite, "sprite name, e.g. diary/first_friend")->required();
    CLI::App* diaryCheck = app.add_subcommand("diary-check", "validate a diary catalogue's quests, pictures and texts; exit 1 on any error");
    diaryCheck->add_option("FILE", file, "diary catalogue file")->required()->check(CLI::ExistingFile);
    diaryCheck->add_option("--structures", structuresPath, "the structure catalogue whose numbers the quests use")
        ->check(CLI::ExistingFile);

    try {
        // CallForHelp derives from ParseError, so its handler must stay first; otherwise --help
        // would be answered as bad use with exit code 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        fmt::print(stderr, "catalogue: {}\n{}", UnknownCommand(argc, argv).value_or(e.what()), kUsage);
        return 2;
    }

    // Has to come before the commands run, since they look names up in the current index. balance,
    // find and diary-find go on without it.
    if (!engine::AssetIndex::Current().Open(assets)) {
        fmt::print(stderr, "{}: no asset index in {}: sprite and template names cannot be resolved "
                           "(build the assets target or pass --assets DIR)\n", check->parsed() ? "error" : "warning", assets);
        // Every name would be reported; that says nothing about the file.
        if (check->parsed() || diaryCheck->parsed()) return 1;
    }

    if (diaryFind->parsed()) return DiaryFind(file, sprite);
    if (diaryCheck->parsed()) return DiaryCheckCommand(file, structuresPath);

    CatalogueFile catalogue;
    // A true result can still leave entries in Errors(); Balance() looks at them again before it
    // writes.
    if (!catalogue.Read(file)) {
        PrintErrors(catalogue.Errors(), "error");
        return 1;
    }
    // check reports read errors itself; the other commands warn and go on with what was read.
    if (!check->parsed()) PrintErrors(catalogue.Errors(), "warning");

    if (balance->parsed()) return Balance(catalogue, write, tierCount);
    if (find->parsed()) return Find(catalogue, sprite);
    // The parser let through one of five commands and the other four have returned, so this is
    // check.
    return Check(catalogue);
}
