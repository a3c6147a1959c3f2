#pragma once
// What the program's host gives beyond SDL: a desktop process, or a page in a browser.
// engine/platform/desktop/ and engine/platform/web/ each implement it; the build picks one.
#include <functional>
#include <optional>
#include <string>

namespace engine {
class Application;
}

namespace engine::host {

// Calls frame() once per display frame until it returns false, then finish(). The desktop
// loops here and returns finish()'s exit code. A browser page cannot block: its animation
// frames call frame() later, and this returns 0 at once (what the functions hold stays
// alive with them).
int RunFrames(std::function<bool()> frame, std::function<int()> finish);

// True where the host paces frames itself (a browser's animation frames), so nothing may
// sleep to pace them.
bool PacesFrames();

// False where no thread can be started (a page built without them): work meant for a worker
// is done in place at a moment that may wait.
bool HasThreads();

// True where no sound may start before the player's first tap or key (a browser's autoplay
// rule): the audio device then opens on that input rather than at the start, where it would
// only lengthen the first frame and play nothing.
bool AudioWaitsForInput();

// True where the content was checked whole when the program was built and cannot change
// after (a page's packages hold just the files the build checked), so the start need not read
// it all again: in a browser that reading is a third of a second before the first frame.
bool ContentCheckedWhenBuilt();

// Where the host paces frames: the frames it offers in the next `seconds` pass without a
// call, unless input is waiting (a quiet screen drawn a few times a second). Nothing on the
// desktop, whose window waits for itself.
void HoldNextFrame(double seconds);

// Where the host paces frames: calls slice() in tasks of its own between frames until it
// returns false, each short enough that the page answers the player meanwhile (work that
// would hold one frame too long, such as rasterising the start's pictures). A call while
// slices are still due only replaces the work; no second run of slices starts. Nothing on the
// desktop, where no work waits.
void WorkBetweenFrames(std::function<bool()> slice);

// Forwards the host's own lifecycle to the app. In a browser a hidden tab (a page being
// left, or frozen) is the background notice, delivered at once because no frame may come again, and
// a shown tab the foreground notice. Nothing on the desktop, whose window gives both.
void WatchLifecycle(Application& app);

// Makes what the settings store has written durable beyond the page (a browser keeps the
// file in memory and copies it to IndexedDB; a copy already under way is followed by one
// more). Nothing on the desktop, where the file is on disk.
void PersistStorage();

// What the notch and rounded corners take from each edge of the screen, as fractions of its
// width (left, right) and height (top, bottom): a browser's CSS safe-area insets. Nothing on
// the desktop, whose window has no notch.
struct SafeInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
};
std::optional<SafeInsets> SafeAreaInsets();
// The first frame the player can play is on screen: a browser's page takes its loading
// screen away and fetches the files that follow (see Arrivals). Nothing on the desktop.
void ReadyToPlay();

// Whether the picture waits for files still on their way (a label whose script's font has
// not come yet): the page then shows that it is still loading, over the picture.
void ShowWaiting(bool waiting);

// The language the texts are in (a locale tag), so a page fetches what that language needs
// first (its font, the Japanese phrase dictionary). Nothing on the desktop.
void LanguageInUse(const std::string& tag);

// How the settings store journals its commits. On a disk, WAL: a commit is one append and
// one sync. A page's folder lives in memory and is copied to IndexedDB after each write, so
// there the journal stays in memory and the one file is a whole database after every
// commit, whenever the copy is taken.
enum class StoreJournal { Wal, Memory };
StoreJournal SettingsJournal();

// Milliseconds since the program began, for start-up figures: since the process started on
// the desktop, since the page's navigation started in a browser.
double MsSinceStart();

}  // namespace engine::host
