// The browser build's first minute on a phone's network, side by side for one or more sites:
//   node bench/web/load-bench.mjs [SITE ...]     (default build/web/site; npm ci in bench/web first)
// Each site is served gzipped (zlib level 6, what a compressing web server such as nginx or
// Caddy sends) and loaded in Debian's headless Chromium with a fresh profile on a 9 Mbit/s,
// 40 ms profile (Chromium's network emulation). Printed per site: bytes on the wire before
// the first playable frame, time to it, bytes fetched after it, then Lighthouse 12.2.3's
// mobile audit (its own simulated throttling) of the same server. Each cold load also counts
// the main thread's tasks over 50 ms in the 15 s after the first frame.
//   ROUNDS=N cold loads per site (2), AUDITS=N Lighthouse audits per site (3, the median shown),
//   LANGUAGE_CODE=JPN the page's ?language=, LIGHTHOUSE=0 no audit.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import lighthouse from 'lighthouse';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const sites = process.argv.slice(2).length ? process.argv.slice(2) : [path.join(root, 'build/web/site')];
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const rounds = Number(process.env.ROUNDS || 2);
const language = process.env.LANGUAGE_CODE || '';  // e.g. JPN: the page's ?language=
const audits = process.env.LIGHTHOUSE !== '0';      // LIGHTHOUSE=0 leaves the audit out
const auditRounds = Number(process.env.AUDITS || 3);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8', '.data': 'application/octet-stream',
};

function serve(folder) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let file = path.join(folder, decodeURIComponent(url.pathname));
    if (!file.startsWith(path.resolve(folder))) { res.writeHead(403).end(); return; }
    if (file.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (error, body) => {
      if (error) { res.writeHead(404).end(); return; }
      const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      // PNG is compressed already; everything else goes gzipped when the browser takes it.
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && path.extname(file) !== '.png') {
        body = zlib.gzipSync(body, { level: 6 });
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers).end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tiny-isles-load-'));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile,
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--autoplay-policy=user-gesture-required', '--window-size=412,915'],
  });
  return { browser, profile };
}

// One cold load through the throttled network: what arrived before the page's first frame
// mark, and how long it took.
async function coldLoad(url) {
  const { browser, profile } = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 40, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8,
    });
    const requests = new Map();
    let firstFrameAt = null;
    let before = 0, after = 0;
    const files = [];
    cdp.on('Network.requestWillBeSent', (e) => requests.set(e.requestId, e.request.url));
    cdp.on('Network.loadingFinished', (e) => {
      const name = (requests.get(e.requestId) || '').replace(/^https?:\/\/[^/]+\//, '') || 'index.html';
      if (firstFrameAt === null) { before += e.encodedDataLength; files.push([name, e.encodedDataLength]); } else after += e.encodedDataLength;
    });
    // Main-thread tasks over 50 ms, as the browser reports them, to count those after the first frame.
    await page.evaluateOnNewDocument(() => {
      window.tinyIslesLongTasks = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.tinyIslesLongTasks.push([e.startTime, e.duration]);
      }).observe({ type: 'longtask', buffered: true });
    });
    const start = Date.now();
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    // A page without the mark (an older build) hides its status once the program runs.
    const ms = await page.waitForFunction(() => window.tinyIslesFirstFrameMs ||
        (document.getElementById('status')?.classList.contains('gone') && performance.now()), { timeout: 180000, polling: 50 })
      .then((h) => h.jsonValue());
    firstFrameAt = Date.now() - start;
    // Let what follows the first frame arrive, to count it.
    await new Promise((r) => setTimeout(r, 15000));
    // Blocking time in the 15 s after the first frame: what each long task holds the page past 50 ms.
    const longTasks = await page.evaluate((from) => window.tinyIslesLongTasks.filter(([at]) => at >= from), ms);
    const blocked = longTasks.reduce((sum, [, d]) => sum + Math.max(0, d - 50), 0);
    return { before, after, ms, files, longTasks: longTasks.length, blocked };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function audit(url) {
  const { browser, profile } = await launch();
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const result = await lighthouse(url, { port, output: 'json', logLevel: 'error', onlyCategories: ['performance'] });
    const a = result.lhr.audits;
    return {
      score: result.lhr.categories.performance.score,
      tbt: a['total-blocking-time'].numericValue, fcp: a['first-contentful-paint'].numericValue,
      lcp: a['largest-contentful-paint'].numericValue, si: a['speed-index'].numericValue,
      tti: a['interactive'].numericValue,
    };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
const rows = [];
for (const site of sites) {
  const server = await serve(path.resolve(site));
  const url = `http://127.0.0.1:${server.address().port}/` + (language ? `?language=${language}` : '');
  const loads = [];
  for (let i = 0; i < rounds; ++i) loads.push(await coldLoad(url));
  // Lighthouse's simulated throttling scales the tasks it saw, so a busy machine moves its
  // figures a lot: the median of several audits (by blocking time) is the one shown.
  const lhs = [];
  for (let i = 0; audits && i < auditRounds; ++i) lhs.push(await audit(url));
  lhs.sort((a, b) => a.tbt - b.tbt);
  const lh = lhs.length ? lhs[Math.floor((lhs.length - 1) / 2)] : null;
  server.close();
  loads.sort((a, b) => a.ms - b.ms);
  const mid = loads[Math.floor((loads.length - 1) / 2)];
  rows.push({ site, mid, lh, all: loads.map((l) => Math.round(l.ms)), tbts: lhs.map((l) => Math.round(l.tbt)) });
  console.log(`== ${site}`);
  for (const [name, bytes] of mid.files.sort((a, b) => b[1] - a[1]).slice(0, 8)) console.log(`   ${mb(bytes).padStart(9)}  ${name}`);
}
console.log('\nsite | before first frame (gzip) | first frame, 9 Mbit/s 40 ms (ms: median; each round) | after it | ' +
            'long tasks in 15 s after it (count, ms past 50) | Lighthouse perf | TBT ms | FCP ms | LCP ms | SI ms | TTI ms');
for (const { site, mid, lh, all, tbts } of rows) {
  const audit = lh ? [lh.score.toFixed(2), ...[lh.tbt, lh.fcp, lh.lcp, lh.si, lh.tti].map(Math.round)] : Array(6).fill('-');
  console.log([site, mb(mid.before), `${Math.round(mid.ms)}; ${all.join(', ')}`, mb(mid.after),
               `${mid.longTasks}, ${Math.round(mid.blocked)}`, ...audit].join(' | ') + (tbts.length > 1 ? ` (TBT of each audit: ${tbts.join(', ')})` : ''));
}
