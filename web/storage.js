// Runs inside the program's module before it starts. The game's folder (SDL's preference
// path under /libsdl) lives in the page's memory; IndexedDB keeps a copy between visits.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  addRunDependency('saved-game');
  FS.syncfs(true, function (error) {
    // Without IndexedDB (a private window, say) the game still runs; it just forgets.
    if (error) console.warn('Tiny Isles: the saved game could not be read from this browser: ' + error);
    removeRunDependency('saved-game');
  });
});

// Copies the folder to IndexedDB. A copy asked for while one is running follows it, so the
// last write always reaches IndexedDB.
(function () {
  var running = false;
  var again = false;
  function persist() {
    if (running) {
      again = true;
      return;
    }
    running = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) console.warn('Tiny Isles: the game could not be saved in this browser: ' + error);
      else if (Module['onPersisted']) Module['onPersisted']();
      if (again) {
        again = false;
        persist();
      }
    });
  }
  Module['persistStorage'] = persist;
  Module['storageIdle'] = function () { return !running && !again; };
})();
