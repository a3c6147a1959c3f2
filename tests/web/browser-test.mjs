// The browser build in Debian's headless Chromium: the tutorial's first taps land, the
// picture matches the desktop's, hiding the tab saves the record, and a second browser
// session on the same profile loads it.
//   tests/web/run   (or node tests/web/browser-test.mjs after tools/build-web and the release build)
import { launchChromium, serveSite, sleep } from './harness.mjs';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(root, 'build/web/site');
const desktop = path.join(root, 'build/release/tiny-isles');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tiny-isles-web-'));
const profile = path.join(work, 'profile');
const clock = '2026-12-23T10:00:00';
const seed = '7';
// The tutorial's "Let's go!" and "Build" buttons, in the game's 1080×1920 reference picture
// (top left origin), as the desktop's scripts tap.
const taps = [[690, 1160], [690, 1830]];
// A tutorial box types its words over time (a tap meanwhile only finishes them), so both
// wait long enough for the longest box: the desktop 2.5 s of its 60 frames a second, the
// browser as many of its animation frames.
const settle = 2500;
const settleFrames = 150;
// Share of pixels allowed to differ by more than `tolerance` in a channel. The sea's waves
// move on the browser's clock, not frame by frame as headless runs do, so the whole picture
// is allowed more than the tutorial's box, where nothing moves: its words must match.
const maxDiffering = 0.08;
const maxDifferingInBox = 0.01;
const box = { x: 40, y: 50, width: 460, height: 140 };  // in the 540×960 picture
const welcomeBox = { x: 40, y: 285, width: 460, height: 215 };
const tolerance = 48;

const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};
const frames = (page, n) => page.evaluate((n) => new Promise((resolve) => {
  let k = 0;
  const step = () => (++k >= n ? resolve() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);

async function waitFor(predicate, ms, what) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await predicate()) return true;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The desktop's picture after the same taps, headless at the same size, seed and clock.
function desktopPicture(language = 'EN', someTaps = taps) {
  const script = path.join(work, `taps-${language}.script`);
  const picture = path.join(work, `desktop-${language}.png`);
  fs.writeFileSync(script, [`wait ${settle / 1000}`,
    ...someTaps.flatMap((at) => [`tap ${at.join(' ')}`, `wait ${settle / 1000}`]),
    `screenshot ${picture}`, 'quit', ''].join('\n'));
  execFileSync(desktop, ['--headless', '--seed', seed, '--clock', clock, '--language', language,
    '--data-dir', path.join(work, `desktop-data-${language}`), '--script', script], { stdio: 'ignore' });
  return fs.readFileSync(picture);
}

// Where the desktop's script taps the tutorial's slot and the confirmation's "Yes" (the
// program logs each place it taps an object at), so the phone taps the same.
function buildPlaces() {
  const script = path.join(work, 'build.script');
  fs.writeFileSync(script, [`wait ${settle / 1000}`,
    ...taps.flatMap((at) => [`tap ${at.join(' ')}`, `wait ${settle / 1000}`]),
    'tap-tag BuildButton 2', 'frames 20', 'tap-object Canvas/ConfirmationPopUp/Panel/Yes', 'quit', ''].join('\n'));
  const run = spawnSync(desktop, ['--headless', '--seed', seed, '--clock', clock, '--language', 'EN',
    '--data-dir', path.join(work, 'desktop-data-build'), '--script', script], { encoding: 'utf8' });
  const places = [...(run.stdout + run.stderr).matchAll(/script: .+? taps (\d+) (\d+)/g)].map((m) => [Number(m[1]), Number(m[2])]);
  if (places.length !== 2) throw new Error('the desktop did not tap the slot and "Yes"');
  return places;
}

const launch = () => launchChromium(profile);

async function openGame(browser, url, log, viewport = { width: 540, height: 960, deviceScaleFactor: 1 }, prepare = null) {
  const page = await browser.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  await page.setViewport({ ...viewport, hasTouch: true, isMobile: true });
  if (prepare) await prepare(page);
  await page.goto(url);
  await waitFor(() => log.some((l) => l.includes('Loading from JSON') || l.includes('New Save')), 60000,
    'the game to start');
  return page;
}

// A finger on the reference point, where the game letterboxes its portrait picture into
// the page, held as briefly as a quick tap.
async function tap(page, viewport, [x, y]) {
  const k = Math.min(viewport.width / 1080, viewport.height / 1920);
  const at = [(viewport.width - 1080 * k) / 2 + x * k, (viewport.height - 1920 * k) / 2 + y * k];
  await page.touchscreen.touchStart(at[0], at[1]);
  await sleep(60);
  await page.touchscreen.touchEnd();
}

// Taps until `done()` (a tap while a tutorial box is still typing only finishes its words);
// false when ten taps did not get there.
// With several places, each round taps them in turn (a slot, then its card's button).
async function tapUntil(page, viewport, at, done) {
  const places = Array.isArray(at[0]) ? at : [at];
  for (let i = 0; i < 10; ++i) {
    for (const [k, place] of places.entries()) {
      if (k > 0) await frames(page, 30);
      await tap(page, viewport, place);
    }
    if (await waitFor(done, 1500, 'a tap').catch(() => false)) return true;
  }
  return false;
}
const logged = (log, line) => {
  const from = log.length;
  return () => log.slice(from).some((l) => l.includes(line));
};

// Fraction of pixels of two PNGs (same size) differing by more than `tolerance`; decoded
// by the browser itself.
async function differing(page, a, b, rect) {
  return page.evaluate(async (a, b, tolerance, rect) => {
    const load = async (data) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + data;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    };
    const [x, y] = [await load(a), await load(b)];
    if (x.width !== y.width || x.height !== y.height) return { size: [x.width, x.height, y.width, y.height] };
    const r = rect || { x: 0, y: 0, width: x.width, height: x.height };
    let n = 0;
    for (let row = r.y; row < r.y + r.height; ++row) {
      for (let col = r.x; col < r.x + r.width; ++col) {
        const i = 4 * (row * x.width + col);
        const d = Math.max(Math.abs(x.data[i] - y.data[i]), Math.abs(x.data[i + 1] - y.data[i + 1]),
          Math.abs(x.data[i + 2] - y.data[i + 2]));
        if (d > tolerance) ++n;
      }
    }
    return { fraction: n / (r.width * r.height) };
  }, a.toString('base64'), b.toString('base64'), tolerance, rect);
}

// The settings file as IndexedDB holds it (the game's folder is copied there).
async function storedRecord(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/libsdl');
    open.onerror = () => resolve('');
    open.onsuccess = () => {
      const db = open.result;
      const store = db.transaction('FILE_DATA').objectStore('FILE_DATA');
      let text = '';
      const files = ['settings.sqlite', 'settings.sqlite-wal'];
      let left = files.length;
      for (const f of files) {
        const get = store.get('/libsdl/TinyIsles/TinyIsles/' + f);
        get.onsuccess = () => {
          const contents = get.result && get.result.contents;
          if (contents) text += new TextDecoder('latin1').decode(contents);
          if (--left === 0) resolve(text);
        };
        get.onerror = () => { if (--left === 0) resolve(text); };
      }
    };
  }));
}

const server = await serveSite(site);
const port = server.port;
let browser;
try {
  const url = `http://127.0.0.1:${port}/?seed=${seed}&clock=${clock}&language=EN`;
  const reference = desktopPicture();

  // First session: a new player's first taps, then the tab is hidden.
  browser = await launch();
  const log = [];
  const page = await openGame(browser, url, log);
  check(log.some((l) => l.includes('New Save')), 'a new player starts a new save');
  const viewport = { width: 540, height: 960 };
  const audioState = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  const audioBefore = await audioState();
  await frames(page, settleFrames);
  for (const at of taps) {
    await tap(page, viewport, at);
    await frames(page, settleFrames);
  }
  check(log.some((l) => l.includes('Tutorial Step=1')) && log.some((l) => l.includes('Tutorial Step=2')),
    'the tutorial\'s first taps land');
  const audioAfter = await audioState();
  // The page opens no audio before the first tap (it could play nothing), then plays.
  check(audioBefore === 'none' && audioAfter === 'running', `audio starts on the first tap (${audioBefore}, then ${audioAfter})`);
  const canvas = await page.$('#canvas');
  const picture = await canvas.screenshot({ type: 'png' });
  fs.writeFileSync(path.join(work, 'browser.png'), picture);
  const describe = (d) => (d.fraction !== undefined ? (100 * d.fraction).toFixed(2) + '% of pixels differ' : 'sizes ' + d.size);
  const diff = await differing(page, reference, picture);
  check(diff.fraction !== undefined && diff.fraction <= maxDiffering,
    `the picture matches the desktop's (${describe(diff)}; pictures in ${work})`);
  const boxDiff = await differing(page, reference, picture, box);
  check(boxDiff.fraction !== undefined && boxDiff.fraction <= maxDifferingInBox,
    `the tutorial's box matches the desktop's (${describe(boxDiff)})`);

  // Going to the background stamps the time the player left (the away rule's start).
  const away = /"awayOA":[1-9]/;
  const before = await storedRecord(page);
  const other = await browser.newPage();
  await other.bringToFront();
  await waitFor(() => page.evaluate(() => document.visibilityState === 'hidden'), 5000, 'the tab to be hidden');
  await waitFor(() => page.evaluate(() => Module.storageIdle()), 10000, 'the store to reach IndexedDB');
  const after = await storedRecord(page);
  check(before.includes('tutorialPart1Completed') && !away.test(before), 'each save reached IndexedDB');
  check(away.test(after), 'hiding the tab is the background notice: the record it saved is in IndexedDB');
  check(log.some((l) => l.includes('page error')) === false, 'no errors on the page');
  await browser.close();
  browser = undefined;

  // Second session on the same profile: the game goes on from the record, and once its
  // service worker holds the files it starts again without a network.
  browser = await launch();
  const log2 = [];
  const page2 = await openGame(browser, url, log2);
  check(log2.some((l) => l.includes('Loading from JSON')) && !log2.some((l) => l.includes('New Save')),
    'a second browser session loads the saved record');
  await waitFor(() => page2.evaluate(() => navigator.serviceWorker.controller !== null ||
    navigator.serviceWorker.ready.then(() => false)), 30000, 'the service worker');
  await page2.setOfflineMode(true);
  log2.length = 0;
  await page2.reload();
  await waitFor(() => log2.some((l) => l.includes('Loading from JSON')), 60000, 'the game to start offline');
  check(true, 'the game starts again without a network');
  await browser.close();
  browser = undefined;

  // A phone's screen: 390×844 at three device pixels per point, a fresh profile.
  // Japanese lines break by phrase, from the ICU data the page carries: the welcome box
  // reads as on the desktop.
  fs.rmSync(profile, { recursive: true, force: true });
  browser = await launch();
  const logJa = [];
  const pageJa = await openGame(browser, url.replace('language=EN', 'language=JPN'), logJa);
  await frames(pageJa, settleFrames);
  const pictureJa = await (await pageJa.$('#canvas')).screenshot({ type: 'png' });
  fs.writeFileSync(path.join(work, 'browser-JPN.png'), pictureJa);
  const jaDiff = await differing(pageJa, desktopPicture('JPN', []), pictureJa, welcomeBox);
  check(jaDiff.fraction !== undefined && jaDiff.fraction <= maxDifferingInBox,
    `Japanese lines break as on the desktop (${describe(jaDiff)})`);
  // The service worker keeps no dictionary for everyone; the page tells it which this
  // player fetched, so an offline start breaks Japanese lines as this one did.
  const keptOffline = () => pageJa.evaluate(async () => !!(await caches.match('phrases-ja.data')) &&
    !!(await caches.match('phrases-ja-data.js')));
  const kept = await waitFor(keptOffline, 60000, 'the phrase dictionary in the offline cache').catch(() => false);
  check(kept, 'the Japanese phrase dictionary is kept for an offline start');
  await browser.close();
  browser = undefined;

  // Thai lines break between words only with ICU's Thai dictionary, which a Thai page
  // fetches before it starts: with nothing let through after the first frame (the loader
  // fetches those packages with fetch()), its first box reads as on the desktop.
  fs.rmSync(profile, { recursive: true, force: true });
  browser = await launch();
  const onlyFirst = async (page) => {
    await page.setRequestInterception(true);
    page.on('request', (r) => (r.resourceType() === 'fetch' && r.url().endsWith('.data') ? r.abort() : r.continue()));
  };
  const pageTh = await openGame(browser, url.replace('language=EN', 'language=THAI'), [], undefined, onlyFirst);
  await frames(pageTh, settleFrames);
  const pictureTh = await (await pageTh.$('#canvas')).screenshot({ type: 'png' });
  fs.writeFileSync(path.join(work, 'browser-THAI.png'), pictureTh);
  const thDiff = await differing(pageTh, desktopPicture('THAI', []), pictureTh, welcomeBox);
  check(thDiff.fraction !== undefined && thDiff.fraction <= maxDifferingInBox,
    `Thai lines break as on the desktop (${describe(thDiff)})`);
  await browser.close();
  browser = undefined;

  fs.rmSync(profile, { recursive: true, force: true });
  browser = await launch();
  const log3 = [];
  const phone = { width: 390, height: 844, deviceScaleFactor: 3 };
  const page3 = await openGame(browser, url, log3, phone);
  check(await page3.evaluate(() => [Module.canvas.width, Module.canvas.height].join('x')) === '1170x2532',
    'the canvas has every device pixel of a 390×844 screen at ratio 3');
  check(await tapUntil(page3, phone, taps[0], logged(log3, 'Tutorial Step=1')), 'a tap lands at device pixel ratio 3');
  // On through the tutorial to the first building: the swing on the slot the tutorial offers.
  const [hammer, buildHere] = buildPlaces();
  const swing = '"islandSlotStructure":[-1,-1,6,-1]';
  const built = await tapUntil(page3, phone, taps[1], logged(log3, 'Tutorial Step=2')) &&
    await tapUntil(page3, phone, [hammer, buildHere], async () => (await storedRecord(page3)).includes(swing));
  check(built, 'the tutorial leads to the first building on a phone, which is saved');
  log3.length = 0;
  await page3.reload();
  await waitFor(() => log3.some((l) => l.includes('Loading from JSON') || l.includes('New Save')), 60000, 'the reload');
  check(log3.some((l) => l.includes('Loading from JSON')) && (await storedRecord(page3)).includes(swing),
    'the building survives a reload');
  await browser.close();
  browser = undefined;
} catch (e) {
  failures.push(String(e));
  console.log('FAIL ' + e);
} finally {
  if (browser) await browser.close();
  server.kill();
}
if (failures.length === 0) fs.rmSync(work, { recursive: true, force: true });
process.exit(failures.length ? 1 : 0);
