// The browser's save, judged by what the game shows on its next start, never by what the
// files hold. A player with an island taps happiness pop-ups; once the hearts have landed
// the happiness shown is saved.
// One writer: a second tab of the game says that the game is open in another tab (in the
// language its link asks for) and starts only when the first has gone, from its last save.
// Closes: the tab goes at many moments after a tap or a hide: closed as a player closes it,
// crashed (the page dies without a word, as a discarded or killed tab does), crashed the
// moment a copy reaches IndexedDB, or with the whole browser killed. The next start must be
// the same player, never a new one, showing at least the happiness of the save before the
// last (of the last, when the page was closed and got its notice, or its copy had arrived).
//   tests/web/run --closes 50   (6 closes by default), or node tests/web/save-test.mjs
//   [--closes N] [--seed N] after tools/build-web and the release build
import { launchChromium, serveSite, sleep } from './harness.mjs';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(root, 'build/web/site');
const desktop = path.join(root, 'build/release/tiny-isles');
const record = path.join(root, 'tests/scenarios/records/reset_due.save.json');
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 && process.argv[at + 1] !== undefined ? Number(process.argv[at + 1]) : fallback;
};
const closes = option('--closes', 6);
let seed = option('--seed', 7) >>> 0;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tiny-isles-kill-'));
const profile = path.join(work, 'profile');
const happinessLabel = 'Canvas/Home/TopBar/Happiness/Value';
const folder = '/libsdl/TinyIsles/TinyIsles';
const viewport = { width: 540, height: 960 };

// The same moments for the same seed.
const random = () => {
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};
const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};

async function waitFor(predicate, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await predicate().catch(() => false)) return true;
    await sleep(50);
  }
  return false;
}

const launch = () => launchChromium(profile);

// The player's record as the desktop stores it, put where the page keeps its folder before
// the game first opens (the page's own format: Emscripten's IDBFS records).
async function giveThePlayerARecord(browser, origin) {
  const data = path.join(work, 'desktop-data');
  execFileSync(desktop, ['--headless', '--data-dir', data, '--size', '108x192', '--frames', '1', '--save', record,
    '--clock', '2026-12-23T10:00:00'], { stdio: 'ignore' });
  const file = fs.readFileSync(path.join(data, 'settings.sqlite')).toString('base64');
  const page = await browser.newPage();
  await page.goto(origin + '/credits.html');
  await page.evaluate((folder, file) => new Promise((resolve, reject) => {
    const open = indexedDB.open('/libsdl', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const t = open.result.transaction('FILE_DATA', 'readwrite');
      const files = t.objectStore('FILE_DATA');
      const now = new Date();
      const parts = folder.split('/').filter(Boolean);
      for (let i = 2; i <= parts.length; ++i) files.put({ timestamp: now, mode: 0o40777 }, '/' + parts.slice(0, i).join('/'));
      const bytes = Uint8Array.from(atob(file), (c) => c.charCodeAt(0));
      files.put({ timestamp: now, mode: 0o100666, contents: bytes }, folder + '/settings.sqlite');
      t.oncomplete = () => { open.result.close(); resolve(); };
      t.onerror = () => reject(t.error);
    };
  }), folder, file);
  await page.close();
}

// Opens the game; its log and what it shows once the island is up.
async function openGame(browser, url) {
  const page = await browser.newPage();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  await page.setViewport({ ...viewport, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  await page.goto(url);
  const started = await waitFor(async () => log.some((l) => l.includes('Loading from JSON') || l.includes('New Save')),
    60000);
  const shown = started && await waitFor(async () => (await happiness(page)) !== undefined, 20000);
  return { page, log, started, shown };
}

async function happiness(page) {
  const labels = await page.evaluate(() => (Module.shownLabels ? Module.shownLabels() : []));
  const found = labels.find(([at]) => at === happinessLabel);
  return found ? Number(found[1].replace(/[^0-9]/g, '')) : undefined;
}

async function tap(page, [x, y]) {
  const k = Math.min(viewport.width / 1080, viewport.height / 1920);
  const at = [(viewport.width - 1080 * k) / 2 + x * k, (viewport.height - 1920 * k) / 2 + y * k];
  await page.touchscreen.touchStart(at[0], at[1]);
  await sleep(50);
  await page.touchscreen.touchEnd();
}

// Taps a happiness pop-up; with `land`, waits for its hearts to land (the game saves then)
// and answers the happiness shown, else answers at once. A tap while the opening's clouds
// still part only finishes its typing, as a finger's would, so the pop-up is still there:
// tap it again, as a player would.
async function tapPopUp(page, land) {
  let places = [];
  await waitFor(async () => (places = await page.evaluate(() => Module.placesOf('HappinessPopUp'))).length > 0, 4000);
  if (places.length === 0) return undefined;
  const before = await happiness(page);
  const at = places[0];
  let after = before;
  for (let attempt = 0; attempt < 10; ++attempt) {
    await tap(page, at);
    if (!land) return before;
    if (await waitFor(async () => (after = await happiness(page)) > before, 1000)) return after;
    const still = await page.evaluate(() => Module.placesOf('HappinessPopUp'));
    if (!still.some(([x, y]) => x === at[0] && y === at[1])) break;  // collected: its hearts are still flying
  }
  await waitFor(async () => (after = await happiness(page)) > before, 4000);
  return after;
}

const kinds = ['closed', 'crashed', 'browser killed', 'hidden, then closed', 'hidden, then crashed',
  'hidden, then browser killed', 'hidden, then crashed as its save reached IndexedDB'];
const server = await serveSite(site);
const origin = `http://127.0.0.1:${server.port}`;
let browser;
const tally = { last: 0, before: 0 };
try {
  browser = await launch();
  await giveThePlayerARecord(browser, origin);

  // A second tab waits for the first, then goes on from its last save.
  {
    const first = await openGame(browser, `${origin}/?seed=1&clock=2026-12-23T09:00:00&language=EN`);
    const earned = await tapPopUp(first.page, true);
    const second = await browser.newPage();
    const secondLog = [];
    second.on('console', (m) => secondLog.push(m.text()));
    await second.setViewport({ ...viewport, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
    await second.goto(`${origin}/?seed=2&clock=2026-12-23T09:10:00&language=JPN`);
    const notice = () => second.evaluate(() => {
      const box = document.getElementById('open-elsewhere');
      return box && box.getClientRects().length > 0 ? box.textContent : '';
    });
    await waitFor(async () => (await notice()) !== '', 10000);
    await sleep(2000);
    const said = await notice();
    check(said.includes('別のタブで開いています') && !secondLog.some((l) => l.includes('Loading from JSON') || l.includes('New Save')),
      `a second tab says the game is open in another tab and does not start ("${said}")`);
    await first.page.bringToFront();
    const more = await tapPopUp(first.page, true);
    await first.page.close();
    const started = await waitFor(async () => secondLog.some((l) => l.includes('Loading from JSON')), 60000) &&
      await waitFor(async () => (await happiness(second)) !== undefined, 20000);
    const shown = started ? await happiness(second) : undefined;
    check(started && more > earned && earned > 0 && shown >= more && (await notice()) === '',
      `once the first tab is closed the second starts from its last save (happiness ${shown}, saved ${more})`);
    await second.close();
  }

  // Each save's happiness, in order; the next start must show at least `floor`.
  let floor = 0;
  let last = 0;
  let lastKind = 'the first start';
  let lastSaves = 0;
  for (let round = 0; round <= closes; ++round) {
    // Hours later each time, so the island has pop-ups again.
    const clock = new Date(Date.UTC(2026, 11, 23, 10 + 3 * round)).toISOString().slice(0, 19);
    const { page, log, started, shown } = await openGame(browser, `${origin}/?seed=${round + 1}&clock=${clock}&language=EN`);
    const now = shown ? await happiness(page) : undefined;
    const same = started && log.some((l) => l.includes('Loading from JSON')) && !log.some((l) => l.includes('New Save'));
    const errors = log.filter((l) => l.includes('page error'));
    const what = `start ${round} after ${lastKind}: happiness ${now} (at least ${floor}, last save ${last})`;
    if (!same || !shown || now < floor || errors.length > 0) {
      check(false, `${what}${same ? '' : ', not the same player'}${errors.length ? ', ' + errors[0] : ''}`);
      break;
    }
    if (round > 0) {
      console.log(`ok   ${what}; ${lastSaves} saves before`);
      ++tally[now >= last ? 'last' : 'before'];
    }
    if (round === closes) break;

    // Two saves the game makes as hearts land, then the moment the page goes.
    let saved = [now];
    for (let i = 0; i < 2; ++i) {
      const landed = await tapPopUp(page, true);
      if (landed > saved[saved.length - 1]) saved.push(landed);
    }
    if (saved.length === 1) {
      check(false, `start ${round}: no tap collected happiness, so this round has no save to keep`);
      break;
    }
    const kind = kinds[Math.floor(random() * kinds.length)];
    const cdp = await page.createCDPSession();  // ready beforehand, so the moment is the chosen one
    if (random() < 0.5) await tapPopUp(page, false);  // hearts still in the air
    // The page stops dead the moment its next copy reaches IndexedDB: nothing after it runs.
    if (kind.includes('as its save')) await page.evaluate(() => { Module.onPersisted = () => { for (;;) {} }; });
    // Another tab in front hides this one (the game saves).
    if (kind.startsWith('hidden')) await (await browser.newPage()).bringToFront();
    // Most moments within a tenth of a second, while the copies that save made are under way.
    await sleep(kind.includes('as its save') ? 500 : Math.floor(1200 * random() ** 3));
    last = saved[saved.length - 1];
    // A page closed (it gets its notice) keeps the last save; one that dies keeps at least the one before.
    // A save that reached IndexedDB is kept too.
    floor = kind.endsWith('closed') || kind.includes('as its save') ? last : saved[Math.max(0, saved.length - 2)];
    lastKind = kind;
    lastSaves = saved.length - 1;
    if (kind.endsWith('closed')) {
      await page.close();
    } else if (kind.includes('crashed')) {
      await Promise.race([cdp.send('Page.crash').catch(() => {}), sleep(2000)]);
    } else {
      browser.process().kill('SIGKILL');
      await sleep(200);
      browser = await launch();
    }
    for (const p of await browser.pages()) await p.close().catch(() => {});
  }
  check(failures.length === 0, `${closes} closes: the next start showed the last save ${tally.last} times, ` +
    `the one before ${tally.before} times`);
} catch (e) {
  failures.push(String(e));
  console.log('FAIL ' + e);
} finally {
  if (browser) await browser.close().catch(() => {});
  server.kill();
}
if (failures.length === 0) fs.rmSync(work, { recursive: true, force: true });
else console.log(`the profile and the desktop's record are in ${work}`);
process.exit(failures.length ? 1 : 0);
