/*
 * Gives engine tests a clean start and a place to watch hooks. Building the fixture empties the
 * hook log, the asset index and the template cache before it creates the application, and scene or
 * template text then goes into the index, from where scenes are loaded by name. Probes append to
 * one log shared by the whole process, which HooksOf filters by label.
 */
#include "support/EngineFixture.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Codecs.h"
#include "engine/scene/AssetRefCodec.h"
#include "engine/scene/Template.h"

namespace test {
using namespace engine;

std::vector<std::string>& HookLog() {
    static std::vector<std::string> log;
    return log;
}

void Probe::Record(const std::string& hook) {
    // A label containing "quiet" drops just the per-frame entries; its other hooks are still
    // logged.
    if (hook == "frame" && label.find("quiet") != std::string::npos) return;
    HookLog().push_back(label + ":" + hook);
}

void Probe::Describe(ClassBuilder<Probe>& c) {
    c.Field("label", &Probe::label);
    c.Field("other", &Probe::other);
    c.Field("list", &Probe::list);
    c.Field("counter", &Probe::counter);
    c.Field("spawn", &Probe::spawn);
    c.Operation("Add", &Probe::Add);
    c.Operation("Bump", &Probe::Bump);
    c.Operation("Rename", &Probe::Rename);
}
TINY_CLASS(Probe);

EngineTest::EngineTest() {
    HookLog().clear();
    AssetIndex::Current().Clear();
    Template::ClearCache();
    app = std::make_unique<Application>();
    InstallAnimation(*app);
}

EngineTest::~EngineTest() {
    // The application goes first, while the cache and index its scenes were loaded through are
    // still filled.
    app.reset();
    Template::ClearCache();
    AssetIndex::Current().Clear();
}

void EngineTest::AddScene(const std::string& name, const std::string& text) {
    AssetIndex::Current().AddInMemory(AssetKind::Scene, name, text);
}

void EngineTest::AddTemplate(const std::string& name, const std::string& text) {
    AssetIndex::Current().AddInMemory(AssetKind::Template, name, text);
}

Scene* EngineTest::LoadSceneText(const std::string& name, const std::string& text) {
    AddScene(name, text);
    return app->Scenes().LoadNow(name, true);
}

// The colon is part of the match, so "a" finds "a:show" and returns "show", but skips "ab:show".
std::vector<std::string> EngineTest::HooksOf(const std::string& label) const {
    std::vector<std::string> out;
    for (const std::string& line : HookLog())
        if (line.rfind(label + ":", 0) == 0) out.push_back(line.substr(label.size() + 1));
    return out;
}

}  // namespace test
