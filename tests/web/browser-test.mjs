// The browser build in Debian's headless Chromium: the tutorial's first taps land, the
// picture matches the desktop's, hiding the tab saves the record, and a second browser
// session on the same profile loads it.
//   node tests/web/browser-test.mjs   (after tools/build-web and the release build)
import puppeteer from 'puppeteer-core';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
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
// The tutorial's first two "next" buttons, in the game's 540×960 picture (top left origin).
const taps = [[@TAP1@], [@TAP2@]];
const settle = 2500;  // ms for a tutorial box to type its words
// Share of pixels allowed to differ by more than `tolerance` in a channel: the idle
// animations run on the browser's clock, not frame by frame as headless runs do.
const maxDiffering = 0.03;
const tolerance = 48;

const failures = [];
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

async function waitFor(predicate, ms, what) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await predicate()) return true;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The desktop's picture after the same taps, headless at the same size, seed and clock.
function desktopPicture() {
  const script = path.join(work, 'taps.script');
  const picture = path.join(work, 'desktop.png');
  fs.writeFileSync(script, [
    `wait ${settle / 1000}`, `tap ${taps[0].join(' ')}`, `wait ${settle / 1000}`, `tap ${taps[1].join(' ')}`,
    `wait ${settle / 1000}`, `screenshot ${picture}`, 'quit', ''].join('\n'));
  execFileSync(desktop, ['--headless', '--seed', seed, '--clock', clock, '--language', 'EN',
    '--data-dir', path.join(work, 'desktop-data'), '--script', script], { stdio: 'ignore' });
  return fs.readFileSync(picture);
}

async function launch() {
  return puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--use-angle=swiftshader'],
  });
}

async function openGame(browser, url, log) {
  const page = await browser.newPage();
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1, hasTouch: true });
  await page.goto(url);
  await waitFor(() => log.some((l) => l.includes('Loading from JSON') || l.includes('New Save')), 60000,
    'the game to start');
  return page;
}

// Fraction of pixels of two PNGs (same size) differing by more than `tolerance`; decoded
// by the browser itself.
async function differing(page, a, b) {
  return page.evaluate(async (a, b, tolerance) => {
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
    let n = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      const d = Math.max(Math.abs(x.data[i] - y.data[i]), Math.abs(x.data[i + 1] - y.data[i + 1]),
        Math.abs(x.data[i + 2] - y.data[i + 2]));
      if (d > tolerance) ++n;
    }
    return { fraction: n / (x.width * x.height) };
  }, a.toString('base64'), b.toString('base64'), tolerance);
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

const port = await freePort();
const server = spawn('/usr/bin/python3', ['-m', 'http.server', '--bind', '127.0.0.1', String(port)],
  { cwd: site, stdio: 'ignore' });
let browser;
try {
  await waitFor(() => new Promise((resolve) => {
    const c = net.connect(port, '127.0.0.1', () => { c.end(); resolve(true); });
    c.on('error', () => resolve(false));
  }), 10000, 'the server');
  const url = `http://127.0.0.1:${port}/?seed=${seed}&clock=${clock}&language=EN`;
  const reference = desktopPicture();

  // First session: a new player's first taps, then the tab is hidden.
  browser = await launch();
  const log = [];
  const page = await openGame(browser, url, log);
  check(log.some((l) => l.includes('New Save')), 'a new player starts a new save');
  await sleep(settle);
  for (const [x, y] of taps) {
    await page.touchscreen.tap(x, y);
    await sleep(settle);
  }
  check(log.some((l) => l.includes('Tutorial Step=2')), 'the tutorial\'s first taps land');
  const canvas = await page.$('#canvas');
  const picture = await canvas.screenshot({ type: 'png' });
  fs.writeFileSync(path.join(work, 'browser.png'), picture);
  const diff = await differing(page, reference, picture);
  check(diff.fraction !== undefined && diff.fraction <= maxDiffering,
    `the picture matches the desktop's (${diff.fraction !== undefined ? (100 * diff.fraction).toFixed(2) + '% of pixels differ' : 'sizes ' + diff.size}; pictures in ${work})`);

  const before = await storedRecord(page);
  const other = await browser.newPage();
  await other.bringToFront();
  await waitFor(() => page.evaluate(() => document.visibilityState === 'hidden'), 5000, 'the tab to be hidden');
  await waitFor(() => page.evaluate(() => Module.storageIdle()), 10000, 'the store to reach IndexedDB');
  const after = await storedRecord(page);
  check(after.includes('tutorialPart1Completed'), 'hiding the tab saved the record to IndexedDB');
  check(log.some((l) => l.includes('page error')) === false, 'no errors on the page');
  await browser.close();
  browser = undefined;

  // Second session on the same profile: the game goes on from the record.
  browser = await launch();
  const log2 = [];
  await openGame(browser, url, log2);
  check(log2.some((l) => l.includes('Loading from JSON')) && !log2.some((l) => l.includes('New Save')),
    'a second browser session loads the saved record');
  await browser.close();
  browser = undefined;
  if (before.length === 0 && after.length === 0) console.log('(IndexedDB held nothing at all)');
} catch (e) {
  failures.push(String(e));
  console.log('FAIL ' + e);
} finally {
  if (browser) await browser.close();
  server.kill();
}
if (failures.length === 0) fs.rmSync(work, { recursive: true, force: true });
process.exit(failures.length ? 1 : 0);
