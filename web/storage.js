// Runs inside the program's module before it starts. The game's folder (SDL's preference
// path under /libsdl) lives in the page's memory; IndexedDB keeps a copy between visits.
//
// One tab writes: the page holds a Web Lock while the game runs, and a second tab of the
// game waits for it (saying so on the page) before it even reads the save, so it starts from
// the first tab's last save once that tab is gone. The browser releases the lock when the
// holding tab closes, crashes or is discarded.
//
// Every copy to IndexedDB is whole and taken at once: the files are read in the same task as
// the write that asked for the copy (the store keeps one file, its journal in memory) and put
// in one IndexedDB transaction. Whenever the page dies, IndexedDB holds the last copy or the
// one before it.
(function () {
  var mount = '/libsdl';
  var lockName = 'tiny-isles-save';
  var database = null;  // IndexedDB, as Emscripten's IDBFS opened it for the load
  var stored = {};  // path -> the entry IndexedDB holds (or is about to) for it
  var unsure = false;  // a copy failed: IndexedDB may hold anything the folder held
  var copiesUnderway = 0;

  // "Open in another tab", in the language the link asks for, else the browser's.
  var otherTabTexts = {
    EN: ['Tiny Isles is already open in another tab.', 'Close the other tab and the game will start here.'],
    SP: ['Tiny Isles ya está abierto en otra pestaña.', 'Cierra la otra pestaña y el juego empezará aquí.'],
    FR: ['Tiny Isles est déjà ouvert dans un autre onglet.', 'Fermez l’autre onglet et le jeu démarrera ici.'],
    ptBR: ['Tiny Isles já está aberto em outra aba.', 'Feche a outra aba e o jogo vai começar aqui.'],
    RU: ['Tiny Isles уже открыта в другой вкладке.', 'Закройте ту вкладку, и игра запустится здесь.'],
    CNSimplified: ['Tiny Isles 已在另一个标签页中打开。', '关闭那个标签页后，游戏就会在这里开始。'],
    CNTaiwan: ['Tiny Isles 已在另一個分頁中開啟。', '關閉那個分頁後，遊戲就會在這裡開始。'],
    JPN: ['Tiny Isles はすでに別のタブで開いています。', 'そのタブを閉じると、ここでゲームが始まります。'],
    GER: ['Tiny Isles ist bereits in einem anderen Tab geöffnet.', 'Schließe den anderen Tab, dann startet das Spiel hier.'],
    ITA: ['Tiny Isles è già aperto in un’altra scheda.', 'Chiudi l’altra scheda e il gioco partirà qui.'],
    KOR: ['Tiny Isles가 이미 다른 탭에서 열려 있어요.', '그 탭을 닫으면 여기에서 게임이 시작돼요.'],
    VIET: ['Tiny Isles đang được mở ở một thẻ khác.', 'Hãy đóng thẻ đó, trò chơi sẽ bắt đầu ở đây.'],
    MY: ['Tiny Isles sudah dibuka dalam tab lain.', 'Tutup tab itu dan permainan akan bermula di sini.'],
    THAI: ['Tiny Isles เปิดอยู่ในแท็บอื่นแล้ว', 'ปิดแท็บนั้น แล้วเกมจะเริ่มที่นี่'],
  };
  var browserLanguages = [
    [/^pt/, 'ptBR'], [/^zh-(tw|hk|mo|hant)/, 'CNTaiwan'], [/^zh/, 'CNSimplified'], [/^es/, 'SP'], [/^fr/, 'FR'],
    [/^ru/, 'RU'], [/^ja/, 'JPN'], [/^de/, 'GER'], [/^it/, 'ITA'], [/^ko/, 'KOR'], [/^vi/, 'VIET'], [/^ms/, 'MY'],
    [/^th/, 'THAI'], [/^en/, 'EN'],
  ];
  function pageLanguage() {
    var asked = new URLSearchParams(location.search).get('language');
    if (asked && otherTabTexts[asked]) return asked;
    var wanted = navigator.languages || [navigator.language || 'en'];
    for (var i = 0; i < wanted.length; ++i) {
      var code = String(wanted[i]).toLowerCase();
      for (var j = 0; j < browserLanguages.length; ++j)
        if (browserLanguages[j][0].test(code)) return browserLanguages[j][1];
    }
    return 'EN';
  }

  function showOpenElsewhere() {
    var language = pageLanguage();
    var texts = otherTabTexts[language];
    var box = document.createElement('div');
    box.id = 'open-elsewhere';
    box.setAttribute('role', 'alert');
    box.lang = { SP: 'es', ptBR: 'pt-BR', CNSimplified: 'zh-Hans', CNTaiwan: 'zh-Hant', JPN: 'ja', GER: 'de', ITA: 'it',
                 KOR: 'ko', VIET: 'vi', MY: 'ms', THAI: 'th' }[language] || language.toLowerCase();
    box.style.cssText = 'position:fixed;inset:0;z-index:10;display:flex;flex-direction:column;align-items:center;' +
      'justify-content:center;gap:12px;padding:24px;box-sizing:border-box;text-align:center;color:#fff;' +
      'background:#5bc0de;font:600 20px/1.4 sans-serif;word-break:auto-phrase';
    texts.forEach(function (text, i) {
      var line = document.createElement('p');
      line.style.margin = '0';
      if (i > 0) line.style.fontWeight = '400';
      line.textContent = text;
      box.appendChild(line);
    });
    document.body.appendChild(box);
    return box;
  }

  // Calls `go` once this tab may write. The lock is held until the page is gone.
  function whenSoleWriter(go) {
    if (!navigator.locks || !navigator.locks.request) {
      // An old browser, or a page not served securely: one tab is all it can be trusted with.
      console.warn('Tiny Isles: this browser cannot tell whether the game is open in another tab');
      go();
      return;
    }
    var forever = function () { return new Promise(function () {}); };
    navigator.locks.request(lockName, { ifAvailable: true }, function (lock) {
      if (lock) {
        go();
        return forever();
      }
      console.log('Tiny Isles is open in another tab: waiting for it to close');
      var notice = showOpenElsewhere();
      navigator.locks.request(lockName, function () {
        notice.remove();
        go();
        return forever();
      });
      return undefined;
    }).catch(function (error) {
      console.warn('Tiny Isles: no lock for the save (' + error + '); writing anyway');
      go();
    });
  }

  // Every directory and file under the folder, read now.
  function readFolder() {
    var entries = {};
    var check = [mount];
    while (check.length) {
      var dir = check.pop();
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          check.push(path);
          entries[path] = { timestamp: stat.mtime, mode: stat.mode };
        } else if (FS.isFile(stat.mode)) {
          entries[path] = { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) };
        }
      });
    }
    return entries;
  }

  function sameEntry(a, b) {
    if (!a || !b || a.mode !== b.mode) return false;
    if (!a.contents || !b.contents) return !a.contents && !b.contents;
    if (a.contents.length !== b.contents.length) return false;
    for (var i = 0; i < a.contents.length; ++i)
      if (a.contents[i] !== b.contents[i]) return false;
    return true;
  }

  // Puts what changed in the folder since the last copy into IndexedDB, in one transaction
  // (the same records Emscripten's IDBFS reads at the next load). Transactions commit in the
  // order they are made, so a later copy always lands after an earlier one.
  function persist() {
    if (!database) return;
    var now;
    try {
      now = readFolder();
    } catch (error) {
      console.warn('Tiny Isles: the game could not be saved in this browser: ' + error);
      return;
    }
    var put = Object.keys(now).filter(function (path) { return !sameEntry(now[path], stored[path]); });
    var gone = Object.keys(stored).filter(function (path) { return !now[path]; });
    if (put.length === 0 && gone.length === 0 && !unsure) return;
    var checkEverything = unsure;
    var transaction;
    try {
      transaction = database.transaction(['FILE_DATA'], 'readwrite');
      var files = transaction.objectStore('FILE_DATA');
      put.forEach(function (path) { files.put(now[path], path); });
      gone.forEach(function (path) { files.delete(path); });
      // After a failed copy nothing is known of what IndexedDB holds beyond the folder.
      if (checkEverything) {
        files.getAllKeys().onsuccess = function (event) {
          event.target.result.forEach(function (path) { if (!now[path]) files.delete(path); });
        };
      }
    } catch (error) {
      failed(error);
      return;
    }
    stored = now;
    unsure = false;
    ++copiesUnderway;
    transaction.oncomplete = function () {
      --copiesUnderway;
      if (Module['onPersisted']) Module['onPersisted']();
    };
    transaction.onabort = function () {
      --copiesUnderway;
      failed(transaction.error || 'the copy was abandoned');
    };
    // Sent now, not after a round trip: a closing page may not get another.
    if (!checkEverything && transaction.commit) transaction.commit();
  }

  // IndexedDB kept what it had; the next copy puts every file again.
  function failed(error) {
    console.warn('Tiny Isles: the game could not be saved in this browser: ' + error);
    stored = {};
    unsure = true;
  }

  Module['persistStorage'] = persist;
  Module['storageIdle'] = function () { return copiesUnderway === 0; };

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(mount);
    FS.mount(IDBFS, {}, mount);
    addRunDependency('saved-game');
    whenSoleWriter(function () {
      FS.syncfs(true, function (error) {
        // Without IndexedDB (a private window, say) the game still runs; it just forgets.
        if (error) {
          console.warn('Tiny Isles: the saved game could not be read from this browser: ' + error);
          removeRunDependency('saved-game');
          return;
        }
        stored = readFolder();
        IDBFS.getDB(mount, function (error, db) {
          if (error) console.warn('Tiny Isles: the game cannot be saved in this browser: ' + error);
          else database = db;
          removeRunDependency('saved-game');
        });
      });
    });
  });
})();
