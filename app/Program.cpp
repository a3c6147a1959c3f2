#include "app/Program.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/ContentCheck.h"
#include "app/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/input/ScreenMapping.h"
#include "engine/platform/Host.h"
#include "engine/platform/SingleCopy.h"
#include "engine/platform/SystemSession.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioDevice.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RasterQueue.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Template.h"
#include "engine/render/WindowPlatform.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Time.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Random.h"
#include "engine/scene/Arrivals.h"
#include "engine/scene/AssetIndex.h"
#include "engine/scene/ContentErrors.h"
#include "engine/services/Analytics.h"
#include "engine/services/Notifications.h"
#include "engine/services/Purchases.h"
#include "engine/services/RewardedAds.h"
#include "engine/storage/SettingsStore.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiSystem.h"
#include "game/text/LanguageChoice.h"
#include "game/structures/StructureData.h"
#include "game/core/GameManager.h"
#include "game/core/SmallBehaviours.h"
#include "game/island/IslandController.h"
#include "game/island/TestStructures.h"
#include "game/save/SaveManager.h"
#include "engine/core/Scene.h"
#include "game/text/StringT.h"

namespace app {
using namespace engine;

namespace {

constexpr const char* kMainScene = game::GameManager::kMainScene;
// A slice of picture work between a page's frames: a phone four times slower than a desktop
// still finishes it well inside the 50 ms after which a task holds the page.
constexpr double kPictureSliceMs = 8.0;

// "assets" beside the program in a build; in an install, the data folder found from the
// program's own place, so a moved install still finds it.
std::string DefaultAssetsDir() {
    char* base = SDL_GetBasePath();
    std::string dir = base ? std::string(base) : std::string();
    SDL_free(base);
    std::error_code ec;
    if (std::filesystem::exists(dir + "assets/index.json", ec)) return dir + "assets";
#ifdef TINY_ISLES_ASSETS_FROM_PROGRAM
    if (std::filesystem::exists(dir + TINY_ISLES_ASSETS_FROM_PROGRAM "/index.json", ec))
        return (std::filesystem::path(dir) / TINY_ISLES_ASSETS_FROM_PROGRAM).lexically_normal().string();
#endif
    return dir + "assets";
}

std::string DefaultDataDir() {
    char* pref = SDL_GetPrefPath("TinyIsles", "TinyIsles");
    std::string dir = pref ? std::string(pref) : std::string(".");
    SDL_free(pref);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string Percentiles(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * (ms.size() - 1) + 0.5))]; };
    return fmt::format("p50 {:.3f} ms  p90 {:.3f} ms  p99 {:.3f} ms  max {:.3f} ms", at(0.5), at(0.9), at(0.99), ms.back());
}

// Runs frames as fast as they go and prints the update and render times separately, what
// the frames drew, and the time of each save made meanwhile. Without a script to set the
// scene up, the opening (the first two seconds of game time: clouds, first rasterisations)
// is measured apart, so the figures after it are the steady scene's.
int RunBenchmark(Application& app, RenderDevice& device, long frames, bool measureOpening) {
    std::vector<double> update, render, saves, opening;
    update.reserve(frames);
    render.reserve(frames);
    if (measureOpening)
        while (Time::SinceStart() < 2.0 && !app.QuitRequested()) {
            app.RunFrame();
            opening.push_back((app.LastFrameTimes().update + app.LastFrameTimes().render) * 1000.0);
        }
    game::SaveManager::saveTimings = &saves;
    DrawStats drawn;
    for (long i = 0; i < frames && !app.QuitRequested(); ++i) {
        app.RunFrame();
        update.push_back(app.LastFrameTimes().update * 1000.0);
        render.push_back(app.LastFrameTimes().render * 1000.0);
        const DrawStats& d = device.Stats();
        drawn.blits += d.blits;
        drawn.scaledBlits += d.scaledBlits;
        drawn.turnedBlits += d.turnedBlits;
        drawn.fills += d.fills;
        drawn.pixels += d.pixels;
        drawn.scaledPixels += d.scaledPixels;
        drawn.fillPixels += d.fillPixels;
    }
    game::SaveManager::saveTimings = nullptr;
    if (update.empty()) return 1;
    if (!opening.empty()) std::printf("opening %zu frames  %s\n", opening.size(), Percentiles(opening).c_str());
    std::printf("frames  %zu\nupdate  %s\nrender  %s\n", update.size(), Percentiles(update).c_str(),
                Percentiles(render).c_str());
    double n = static_cast<double>(update.size()), screen = static_cast<double>(device.Width()) * device.Height();
    std::printf("drawn   %.1f blits/frame (%.1f stretched, %.1f turned), %.2f screens of sprite pixels (%.2f stretched), "
                "%.2f screens of fills\n",
                drawn.blits / n, drawn.scaledBlits / n, drawn.turnedBlits / n, drawn.pixels / n / screen,
                drawn.scaledPixels / n / screen, drawn.fillPixels / n / screen);
    if (saves.empty()) std::printf("saves   0\n");
    else std::printf("saves   %zu  %s\n", saves.size(), Percentiles(saves).c_str());
    return 0;
}


// Opens an island by itself under a plain camera and fills it with test structures and
// events: the island scene's own TestStructures if it has one, else the first catalogued
// structure and the event pop-up.
bool PreviewLayout(Application& app, const std::string& island) {
    AssetIndex::Current().AddInMemory(AssetKind::Scene, "LayoutPreviewCamera",
                                      R"({"objects": [{"name": "Camera", "components": [{"type": "Camera"}]}]})");
    app.Scenes().LoadNow("LayoutPreviewCamera", false);
    Scene* scene = app.Scenes().LoadNow(island, true);
    if (!scene) return false;
    game::TestStructures* preview = nullptr;
    game::IslandController* controller = nullptr;
    for (auto& root : scene->Roots()) {
        if (!preview) preview = root->GetComponentInChildren<game::TestStructures>(true);
        if (!controller) controller = root->GetComponentInChildren<game::IslandController>(true);
    }
    if (!controller) {
        Log::Error("{} has no island controller to lay out", island);
        return false;
    }
    if (!preview) {
        preview = controller->gameObject()->AddComponent<game::TestStructures>();
        preview->islandController.Reset(controller);
        auto catalogue = game::StructureData::Load("structures");
        if (catalogue)
            for (auto& s : catalogue->structureData)
                if (s.structurePrefab.IsSet()) {
                    preview->testStructure = s.structurePrefab;
                    break;
                }
        if (AssetIndex::Current().Has(AssetKind::Template, "EventPopUp")) preview->testEvent = TemplateRef("EventPopUp");
    }
    preview->DisplayStructuresInSlots();
    preview->DisplayEvents();
    return true;
}

// Whether shipped content failed to load; when it did, says so (the game then stops).
bool ContentBrokenReported() {
    if (!ContentErrors::Broken()) return false;
    std::fprintf(stderr, "tiny-isles: the game's content is broken and it cannot run: %s\n",
                 ContentErrors::FirstBreak().c_str());
    return true;
}

}  // namespace

// A prepared record from a file takes the stored one's place. The player's own record is kept
// the first time only: a later run with another file must not bury it under a prepared one.
bool ImportSave(SettingsStore& store, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        Log::Error("the save file {} cannot be read; the stored record is used", file);
        return false;
    }
    if (store.HasKey(game::SaveManager::kKey) && !store.HasKey(kReplacedKey))
        store.SetString(kReplacedKey, store.GetString(game::SaveManager::kKey));
    store.SetString(game::SaveManager::kKey, text.str());
    store.SetMark(std::nullopt);  // a record put in place is no rollback
    Log::Info("save record read from {}", file);
    return true;
}

namespace {

// Everything a run keeps between frames. On the desktop it lives as long as the loop in
// RunProgram; in the browser the page's frames keep it after main has returned.
class Session {
public:
    explicit Session(const Options& options) : o(options) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // An exit code to stop with, or nothing to run frames. A page loads the content in its
    // first animation frame instead (see Frame), so the browser gets its turn in between.
    std::optional<int> Start();
    // The content and the first scene: the last step of the start.
    std::optional<int> StartContent();
    // One frame; false when the run is over.
    bool Frame();
    // Benchmark and screenshot, then the orderly shutdown; the exit code.
    int Finish();

private:
    // The start-up steps, in order; each gives an exit code when the run cannot go on.
    std::optional<int> OpenLogFile();
    std::optional<int> ReadScript();
    std::optional<int> ClaimDataFolder();
    void StartServices();
    std::optional<int> OpenPlatform();
    std::optional<int> ChooseLanguage();
    void HandleLifecycle();
    void PacePictures();
    std::optional<int> LoadContent();
    void PrepareScriptEnvironment();
    // The one way out, however far the start-up came: runs once, from Finish or the destructor.
    void Shutdown();

    const Options o;
    std::string dataDir;
    std::unique_ptr<host::SingleCopy> copy;
    std::unique_ptr<host::SystemSession> system;
    WindowPlatform* windowPlatform = nullptr;
    FileLogSink* fileSink = nullptr;
    std::optional<ScriptRunner> script;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<JsonLinesAnalytics> analytics;
    std::unique_ptr<NotificationService> notifications;
    UnavailableStore noStore;
    TestStore testStore;
    NoAds noAds;
    TestAds testAds;
    std::unique_ptr<RenderDevice> offscreen;
    RenderDevice* device = nullptr;
    std::unique_ptr<Application> application;
    std::unique_ptr<RenderSystem> renderSystem;
    double lastIdle = 0;
    std::string languageTold;  // the language the host was last told of
    ScriptEnvironment env;
    int exitCode = 0;
    long framesRun = 0;
    bool contentDue = false;   // the start's last step waits for the first frame
    bool playable = false;     // the first playable frame has been drawn
    bool startFailed = false;  // that step gave an exit code
    bool shutDown = false;
};

Session::~Session() {
    Shutdown();
    renderSystem.reset();
    application.reset();
    offscreen.reset();
    // Whatever way the run ends, nothing is left pointing at the services.
    Analytics::SetSink(nullptr);
    NotificationService::SetCurrent(nullptr);
    PurchaseService::SetCurrent(nullptr);
    RewardedAdService::SetCurrent(nullptr);
    SettingsStore::SetCurrent(nullptr);
}

std::optional<int> Session::Start() {
    if (auto code = OpenLogFile()) return code;
    if (auto code = ReadScript()) return code;
    // Any problem in the content breaks it, so the game never runs on content --strict refuses.
    ContentErrors::SetStrict(true);
    // The content check reads files only: no store, no window, nothing saved.
    if (o.strict) {
        if (!AssetIndex::Current().Open(o.assetsDir.empty() ? DefaultAssetsDir() : o.assetsDir)) return 1;
        return CheckAllContent();
    }
    if (auto code = ClaimDataFolder()) return code;
    StartServices();
    if (auto code = OpenPlatform()) return code;
    if (auto code = ChooseLanguage()) return code;
    HandleLifecycle();
    PacePictures();
    if (host::PacesFrames()) {
        contentDue = true;
        return std::nullopt;
    }
    std::optional<int> code = StartContent();
    // Loading is not game time: the first frame starts the opening from its beginning.
    if (!code) application->GetPlatform().RestartFrameClock();
    return code;
}

std::optional<int> Session::StartContent() {
    if (auto code = LoadContent()) return code;
    PrepareScriptEnvironment();
    return std::nullopt;
}

std::optional<int> Session::OpenLogFile() {
    if (o.logFile.empty()) return std::nullopt;
    auto sink = std::make_unique<FileLogSink>(o.logFile);
    if (!sink->IsOpen()) {
        Log::Error("cannot open the log file {}", o.logFile);
        return 2;
    }
    fileSink = static_cast<FileLogSink*>(Log::AddSink(std::move(sink)));
    return std::nullopt;
}

std::optional<int> Session::ReadScript() {
    if (o.script.empty()) return std::nullopt;
    // Read at most the limit (and one byte to tell): a file that grew since the options
    // looked at it is refused all the same.
    std::ifstream in(o.script, std::ios::binary);
    std::string text(kMaxScriptFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxScriptFileBytes) {
        Log::Error("--script: {} is longer than {} bytes", QuoteValue(o.script), kMaxScriptFileBytes);
        return 2;
    }
    std::string error;
    script = ScriptRunner::Parse(o.script, text, error);
    if (!script) {
        Log::Error("{}", error);
        return 2;
    }
    return std::nullopt;
}

// One copy writes to a data folder: a later one touches nothing of it (not the record, not
// the reminders). In a window it brings the open copy's window forward and ends as done.
std::optional<int> Session::ClaimDataFolder() {
    dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    copy = host::SingleCopy::Claim(dataDir);
    if (copy->Held()) return std::nullopt;
    if (!o.headless && copy->HandOver()) {
        Log::Info("Tiny Isles is already open on {}: its window is brought forward", dataDir);
        return 0;
    }
    Log::Error("another copy of Tiny Isles is using the data folder {}; this one ends without touching it", dataDir);
    return kExitFolderInUse;
}

// Randomness, the settings store, analytics, reminders, purchases and ads.
void Session::StartServices() {
    if (o.seed) Random::Seed(*o.seed);
    else Random::SeedFromDevice();

    store = std::make_unique<SettingsStore>(dataDir);
    SettingsStore::SetCurrent(store.get());
    if (!o.saveFile.empty()) ImportSave(*store, o.saveFile);
    analytics = std::make_unique<JsonLinesAnalytics>(dataDir);
    Analytics::SetSink(analytics.get());
    system = host::SystemSession::Open({.headless = o.headless, .headlessNotifications = o.desktopNotifications});
    notifications = std::make_unique<NotificationService>(dataDir, system->Display());
    notifications->SetQuickReminders(o.dev);
    NotificationService::SetCurrent(notifications.get());
    // No store on the desktop; the developer build's test store completes purchases for free.
    PurchaseService::SetCurrent(o.dev ? static_cast<PurchaseService*>(&testStore) : &noStore);
    // Likewise no advertising; the developer build's test videos pay at once.
    RewardedAdService::SetCurrent(o.dev ? static_cast<RewardedAdService*>(&testAds) : &noAds);
}

// A window for players, an off-screen picture for headless runs; the application on it.
std::optional<int> Session::OpenPlatform() {
    std::unique_ptr<Platform> platform;
    if (o.headless) {
        offscreen = RenderDevice::CreateOffscreen(o.width, o.height);
        if (!offscreen) return 1;
        device = offscreen.get();
        platform = std::make_unique<HeadlessPlatform>(o.dt);
    } else {
        auto window = WindowPlatform::Create(o.width, o.height);
        if (!window) {
            Log::Error("no window could be opened; headless runs still work with --headless");
            return 1;
        }
        device = &window->Device();
        windowPlatform = window.get();
        platform = std::move(window);
    }
    RenderDevice::SetCurrent(device);
    ScreenMapping::Current().screenWidth = device->Width();
    ScreenMapping::Current().screenHeight = device->Height();
    application = std::make_unique<Application>(std::move(platform));
    renderSystem = std::make_unique<RenderSystem>(*application, *device);
    InstallUi();
    InstallAnimation(*application);
    // The device opens beside the first frames (or, in a browser, on the first tap); what
    // plays before it is heard from then.
    if (host::AudioWaitsForInput()) AudioDevice::OpenOnFirstInput(o.headless);
    else AudioDevice::OpenSoon(o.headless);
    application->AddHook(FramePhase::AfterFrame, [] { AudioDevice::FinishOpening(); });
    return std::nullopt;
}

// The game's language: --language, else the one chosen in the settings, else the system's
// preferred locales, else English.
std::optional<int> Session::ChooseLanguage() {
    if (game::StringT::Language given; !o.language.empty()) {
        if (!game::StringT::FromCode(o.language, given)) {
            Log::Error("--language: {} is not one of the game's languages", QuoteValue(o.language));
            return 2;
        }
        game::LanguageChoice::OverrideSystem(given);
    }
    game::StringT::language = game::LanguageChoice::Stored();
    Label::SetDefaultLanguage(game::StringT::LocaleTag(game::StringT::language));
    Log::Info("language: {}", game::StringT::Code(game::StringT::language));
    return std::nullopt;
}

// Developer switches, the clock, and what the game does when it goes to the background or idles.
void Session::HandleLifecycle() {
    game::DeveloperOnly::enabled = o.dev;
    if (o.clock) application->GetClock().Set(*CivilTime::Parse(*o.clock));
    application->AddNoticeListener([this](Notice n) {
        // In the background the game is silent and its changes are on disk.
        if (n == Notice::ToBackground) {
            store->Checkpoint();
            AudioDevice::SetPaused(true);
        } else if (n == Notice::ToForeground) {
            AudioDevice::SetPaused(false);
        }
    });
    // A browser tab hidden or shown is the background or foreground notice.
    host::WatchLifecycle(*application);
    // A page fetches files after the first frame: it hears the language in use, so that
    // language's files come first, and shows it is loading while something on show waits
    // for a file (a label's font, a picture).
    application->AddHook(FramePhase::AfterFrame, [this] {
        if (Label::DefaultLanguage() != languageTold) {
            languageTold = Label::DefaultLanguage();
            host::LanguageInUse(languageTold);
        }
        host::ShowWaiting(Arrivals::TakeAwaited());
    });
    // Checkpoints wait for the disk, so they run only in quiet moments: every few seconds
    // while the pointer is up.
    system->Attach(*application, *notifications, windowPlatform);
    if (windowPlatform) copy->AnswerHandOvers(*application, [this] { windowPlatform->Raise(); });
    application->AddHook(FramePhase::AfterFrame, [this] {
        if (Input::PointerHeld() || Time::SinceStart() - lastIdle < 5.0) return;
        lastIdle = Time::SinceStart();
        store->OnIdle();
    });
}

// Where the host paces frames (a page, whose one thread also answers the player), pictures are
// rasterised between frames in short slices rather than inside the frame that first draws them.
// The start's own pictures are made while its loading screen still shows: no frame runs until
// they are, so the opening plays from its first moment once it is uncovered.
void Session::PacePictures() {
    if (!host::PacesFrames()) return;
    RasterQueue::SetPaced(true);
    RasterQueue::SetStartHidden(true);
    application->AddHook(FramePhase::AfterFrame, [] {
        if (RasterQueue::Pending()) host::WorkBetweenFrames([] { return RasterQueue::Work(kPictureSliceMs); });
    });
}

// The assets, checked, and the first scene (or the layout preview).
std::optional<int> Session::LoadContent() {
    const bool opened = AssetIndex::Current().Open(o.assetsDir.empty() ? DefaultAssetsDir() : o.assetsDir);
    if (ContentBrokenReported() || !opened) return 3;
    // Content with any problem stops the game before it saves anything: the same check as
    // --strict, so what one reports the other stops on. A page's content was checked when
    // it was built.
    if (!host::ContentCheckedWhenBuilt()) ValidateAllContent();
    if (ContentBrokenReported()) return 3;
    if (!o.previewLayout.empty()) {
        if (!PreviewLayout(*application, o.previewLayout)) return 1;
    } else {
        std::string firstScene = o.scene.empty() ? kMainScene : o.scene;
        if (!application->Scenes().LoadNow(firstScene, false)) {
            if (ContentBrokenReported()) return 3;
            Log::Error("the scene \"{}\" could not be loaded", firstScene);
            return 1;
        }
    }
    return std::nullopt;
}

void Session::PrepareScriptEnvironment() {
    env.savedRecord = [this]() -> std::optional<std::string> {
        if (!store->HasKey(game::SaveManager::kKey)) return std::nullopt;
        return store->GetString(game::SaveManager::kKey);
    };
    env.screenCentre = [](GameObject* object) -> std::optional<Vec2> {
        // A world object that takes taps is tapped where its collider is.
        if (auto* collider = object ? object->GetComponent<Collider>() : nullptr)
            if (Camera* camera = Camera::Main(); camera && object->ActiveInHierarchy())
                return camera->WorldToScreenPoint({collider->WorldCentre().x, collider->WorldCentre().y, 0});
        return RenderSystem::ScreenCentreOf(object);
    };
    env.objectOnTop = [](Vec2 screen) -> GameObject* {
        // As a press goes: the UI first, else the world under the island's tap.
        if (Graphic* graphic = UiSystem::RaycastAt(screen)) return graphic->gameObject();
        Camera* camera = Camera::Main();
        if (!camera) return nullptr;
        const Vec3 world = camera->ScreenToWorldPoint(screen);
        Collider* hit = Physics::OverlapCircle({world.x, world.y}, game::GameManager::kTapRadius);
        return hit ? hit->gameObject() : nullptr;
    };
    env.screenshot = [this](const std::string& file) { return device->SavePng(file); };
}

bool Session::Frame() {
    if (contentDue) {
        contentDue = false;
        if (std::optional<int> code = StartContent()) {
            exitCode = *code;
            startFailed = true;
            return false;
        }
        // Loading is not game time: the first frame starts the opening from its beginning.
        application->GetPlatform().RestartFrameClock();
        return true;
    }
    // The start's pictures are still being made behind the loading screen: no frame yet.
    if (RasterQueue::StartHidden() && RasterQueue::Pending()) {
        host::WorkBetweenFrames([] { return RasterQueue::Work(kPictureSliceMs); });
        application->GetPlatform().RestartFrameClock();
        return true;
    }
    if (application->QuitRequested()) return false;
    if (o.frames >= 0 && framesRun >= o.frames) return false;
    if (system->QuitRequested(*application)) return false;
    if (script) {
        if (!script->BeforeFrame(*application, env)) {
            if (script->Failed()) {
                Log::Error("{}", script->Error());
                exitCode = 1;
            }
            return false;
        }
    }
    if (!script && o.bench > 0) return false;
    application->RunFrame();
    ++framesRun;
    if (ContentBrokenReported()) {
        exitCode = 3;
        return false;
    }
    // The island takes taps from the third frame (it loads on the second), once the frame
    // lacks no picture.
    const bool missedPictures = RasterQueue::TakeMissed();
    if (!playable && framesRun >= 3 && !missedPictures) {
        playable = true;
        RasterQueue::SetStartHidden(false);
        Log::Info("start-up: three frames drawn {:.0f} ms after the program started", host::MsSinceStart());
        host::ReadyToPlay();
        // Drawing the icon costs a frame's time: not before the island takes taps. A page's
        // icon is the page's own (its manifest's), so there it is not drawn at all.
        if (windowPlatform && !host::PacesFrames()) windowPlatform->SetIcon("icons/app_icon");
    }
    return true;
}

int Session::Finish() {
    if (startFailed) {
        Shutdown();
        return exitCode;
    }
    // A benchmark measures the frames after the script that set its scene up.
    if (o.bench > 0 && exitCode == 0 && !application->QuitRequested())
        exitCode = RunBenchmark(*application, *device, o.bench, !script);
    if (!o.screenshot.empty()) {
        std::string error = device->SavePng(o.screenshot);
        if (!error.empty()) {
            Log::Error("{}", error);
            exitCode = exitCode ? exitCode : 1;
        }
    }
    // A run whose log is short has not done all it was asked.
    if (fileSink && !fileSink->WriteError().empty()) {
        Log::Error("{}; the log is incomplete", fileSink->WriteError());
        exitCode = exitCode ? exitCode : 1;
    }
    Shutdown();
    return exitCode;
}

void Session::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    if (application) application->Scenes().UnloadAll();
    AudioDevice::Close();
    Template::ClearCache();
    RasterQueue::Clear();
    Sprite::ClearCache();
    RenderDevice::SetCurrent(nullptr);
    if (store) store->Checkpoint(SettingsStore::CheckpointMode::Truncate);
    SettingsStore::SetCurrent(nullptr);
    Analytics::SetSink(nullptr);
    NotificationService::SetCurrent(nullptr);
    if (fileSink) Log::RemoveSink(fileSink);
    fileSink = nullptr;
}

}  // namespace

int RunProgram(const Options& o) {
    auto session = std::make_shared<Session>(o);
    if (std::optional<int> code = session->Start()) return *code;
    // The desktop loops here; the browser's page calls the frames and this returns at once.
    return host::RunFrames([session] { return session->Frame(); }, [session] { return session->Finish(); });
}

}  // namespace app
