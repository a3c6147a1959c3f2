// Loads the game in the order a phone on a slow network wants: what the first screen needs
// (the program, the assets and the rounded font, and the font of the player's script when
// the browser's languages say which, with the Thai word dictionary for Thai), then, once the
// game is playable, everything else in the background: the sounds, the islands not reached
// yet and the fish, the fonts of the other scripts, the music and the fallback fonts, and for
// Japanese the phrase dictionary. A package that fails to arrive is asked for again, more
// slowly each time. The program hears what is pending through _tiny_isles_files_pending and
// _tiny_isles_files_arrived, and tells the page through Module.readyToPlay, showWaiting and
// languageInUse.
(function () {
  'use strict';
  // The packages of other scripts' fonts, by the language tags that need them.
  function fontPackageFor(tag) {
    const t = (tag || '').toLowerCase();
    if (t.startsWith('ja')) return 'fonts-ja';
    if (t.startsWith('ko')) return 'fonts-ko';
    if (t.startsWith('th')) return 'fonts-th';
    if (t.startsWith('zh')) return /(hant|-tw|-hk|-mo)/.test(t) ? 'fonts-zh-hant' : 'fonts-zh-hans';
    return null;
  }
  // The game's own language codes, as a link may give them (?language=JPN).
  const codes = {EN: 'en', SP: 'es', FR: 'fr', PTBR: 'pt-BR', RU: 'ru', GER: 'de', ITA: 'it', VIET: 'vi', MY: 'ms',
                 JPN: 'ja', KOR: 'ko', THAI: 'th', CNSIMPLIFIED: 'zh-Hans', CNTAIWAN: 'zh-Hant'};
  // The languages the game speaks: the first of the browser's that is one of them is the one
  // the game picks when the player has not chosen.
  const spoken = ['en', 'es', 'fr', 'pt', 'ru', 'zh', 'ja', 'de', 'it', 'ko', 'vi', 'ms', 'th'];
  function guessLanguage() {
    const given = new URLSearchParams(location.search).get('language');
    if (given) return codes[given.toUpperCase()] || given;
    for (const tag of navigator.languages || [navigator.language || ''])
      if (spoken.includes(tag.toLowerCase().split('-')[0])) return tag;
    return 'en';
  }
  const later = ['sounds', 'art', 'fonts-ja', 'fonts-ko', 'fonts-zh-hans', 'fonts-zh-hant', 'fonts-th', 'more'];
  const arrived = new Set();
  const wanted = new Set();     // asked for, arrived or not
  const fetched = new Map();    // package data waiting for its loader script
  let queue = [];
  let fetching = false;
  let ready = false;
  let language = guessLanguage();
  const first = fontPackageFor(language);
  // Thai lines break between words only with ICU's dictionary, so a Thai page waits for it.
  const firstWords = language.toLowerCase().startsWith('th') ? 'phrases-th' : null;

  const status = document.getElementById('status');
  const waiting = document.getElementById('waiting');
  function tellProgram(name, value) {
    if (Module['calledRun'] && Module['_' + name]) Module['_' + name](value);
  }
  // The dictionaries are fetched only for their language.
  const isDictionary = (name) => name.startsWith('phrases-');
  function pending() { return later.some((p) => !arrived.has(p)) || [...wanted].some((p) => isDictionary(p) && !arrived.has(p)); }

  function addScript(src, async) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.async = async;
      s.onload = resolve;
      s.onerror = reject;
      document.body.appendChild(s);
    });
  }
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  // One package after the first frame: its data, then its loader, which takes the data
  // through getPreloadedPackage and writes the files at once.
  async function fetchLater(name) {
    for (let wait = 1000; ; wait = Math.min(2 * wait, 30000)) {
      try {
        const response = await fetch(name + '.data');
        if (response.ok) {
          fetched.set(name + '.data', await response.arrayBuffer());
          await addScript(name + '-data.js', true);
          return;
        }
      } catch (e) {
        console.warn('Tiny Isles: ' + name + ' did not arrive (' + e + '); trying again');
      }
      await sleep(wait);
    }
  }
  async function drain() {
    if (fetching) return;
    fetching = true;
    while (queue.length) {
      const name = queue.shift();
      if (arrived.has(name)) continue;
      await fetchLater(name);
      arrived.add(name);
      tellProgram('tiny_isles_files_pending', pending() ? 1 : 0);
      tellProgram('tiny_isles_files_arrived');
    }
    fetching = false;
    if (!pending()) keepOffline();
  }
  function want(names, front) {
    const fresh = names.filter((n) => n && !wanted.has(n));
    fresh.forEach((n) => wanted.add(n));
    queue = front ? fresh.concat(queue.filter((n) => !fresh.includes(n))) : queue.concat(fresh);
    if (ready) drain();
  }
  function needsOf(tag) {
    const names = [fontPackageFor(tag)];
    const t = (tag || '').toLowerCase();
    if (t.startsWith('ja')) names.push('phrases-ja');
    if (t.startsWith('th')) names.push('phrases-th');
    return names;
  }

  // The service worker is registered once the files are here, so that it keeps them from
  // the browser's cache instead of fetching them beside the page; it is then told which
  // dictionaries this player's languages fetched, which it keeps too.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    const dictionaries = [...arrived].filter(isDictionary).flatMap((p) => [p + '.data', p + '-data.js']);
    navigator.serviceWorker.register('sw.js')
      .then(() => navigator.serviceWorker.ready)
      .then((registration) => { if (dictionaries.length) registration.active.postMessage({keep: dictionaries}); })
      .catch((e) => console.warn('no offline start: ' + e));
  }

  Module['getPreloadedPackage'] = (name) => {
    const data = fetched.get(name);
    fetched.delete(name);
    return data || null;
  };
  const initialized = Module['onRuntimeInitialized'];
  Module['onRuntimeInitialized'] = () => {
    if (initialized) initialized();
    tellProgram('tiny_isles_files_pending', 1);
  };
  Module['readyToPlay'] = () => {
    if (ready) return;
    ready = true;
    // The web app manifest only matters once the game can be played, and the browser fetches
    // its icon as soon as it sees it: it comes now, not beside the first screen's files.
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
    window.tinyIslesFirstFrameMs = performance.now();
    status.classList.add('gone');
    document.getElementById('credits').classList.add('gone');
    want(needsOf(language), true);
    want(later, false);
    drain();
  };
  Module['showWaiting'] = (on) => waiting.classList.toggle('gone', !on);
  Module['languageInUse'] = (tag) => {
    language = tag;
    want(needsOf(tag), true);
  };

  // What the first screen needs, in order: the assets, the player's script's font, the program.
  // A font that fails here comes after the first frame instead; without the others the game
  // cannot start, and the page says so.
  const cannotLoad = {
    en: 'Tiny Isles could not be loaded. Check your connection and reload the page.',
    es: 'No se pudo cargar Tiny Isles. Comprueba tu conexión y vuelve a cargar la página.',
    fr: 'Impossible de charger Tiny Isles. Vérifiez votre connexion et rechargez la page.',
    pt: 'Não foi possível carregar o Tiny Isles. Verifique sua conexão e recarregue a página.',
    ru: 'Не удалось загрузить Tiny Isles. Проверьте подключение и обновите страницу.',
    'zh-hans': '无法加载 Tiny Isles。请检查网络连接并刷新页面。',
    'zh-hant': '無法載入 Tiny Isles。請檢查網路連線並重新整理頁面。',
    ja: 'Tiny Islesを読み込めませんでした。接続を確認して、ページを再読み込みしてください。',
    de: 'Tiny Isles konnte nicht geladen werden. Prüfe deine Verbindung und lade die Seite neu.',
    it: 'Impossibile caricare Tiny Isles. Controlla la connessione e ricarica la pagina.',
    ko: 'Tiny Isles를 불러오지 못했습니다. 연결을 확인하고 페이지를 새로 고치세요.',
    vi: 'Không thể tải Tiny Isles. Hãy kiểm tra kết nối và tải lại trang.',
    ms: 'Tiny Isles tidak dapat dimuatkan. Semak sambungan anda dan muat semula halaman.',
    th: 'โหลด Tiny Isles ไม่สำเร็จ โปรดตรวจสอบการเชื่อมต่อแล้วโหลดหน้านี้ใหม่',
  };
  const cannotStart = () => {
    const t = language.toLowerCase();
    const key = t.startsWith('zh') ? (/(hant|-tw|-hk|-mo)/.test(t) ? 'zh-hant' : 'zh-hans') : t.split('-')[0];
    status.classList.remove('gone');
    document.getElementById('message').textContent = cannotLoad[key] || cannotLoad.en;
  };
  addScript('tiny-isles-data.js', false).catch(cannotStart);
  for (const name of [first, firstWords])
    if (name) addScript(name + '-data.js', false).then(() => { arrived.add(name); wanted.add(name); }, () => {});
  addScript('tiny-isles.js', false).catch(cannotStart);
})();
