// What the browser build's main thread does in the seconds after its first playable frame, on
// a phone's screen (390x844 CSS pixels at device pixel ratio 3, touch, WebGL through
// SwiftShader), from a Chromium trace with the JavaScript and wasm sampler on:
//   node bench/web/frame-profile.mjs [SITE ...]     (default build/web/site; npm ci in bench/web first)
// Printed per site: the animation frames after the first frame (count, median and slowest
// milliseconds, how many took over 12 and 50 ms), then the functions the sampler saw most,
// by the time spent inside them and what they called. A site linked with --profiling-funcs
// (cmake --preset web -B build/web-prof -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs) names its
// wasm functions; others show wasm-function[N].
//   SECONDS=N the window after the first frame (3), TOP=N functions listed (30),
//   LANGUAGE_CODE=JPN the page's ?language=, TRACE=FILE keeps the last trace's JSON.
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const sites = process.argv.slice(2).length ? process.argv.slice(2) : [path.join(root, 'build/web/site')];
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const windowSeconds = Number(process.env.SECONDS || 3);
const top = Number(process.env.TOP || 30);
const language = process.env.LANGUAGE_CODE || 'EN';
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json', '.data': 'application/octet-stream' };

function serve(folder) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let file = path.join(folder, decodeURIComponent(url.pathname));
    if (!file.startsWith(path.resolve(folder))) { res.writeHead(403).end(); return; }
    if (file.endsWith('/')) file = path.join(file, 'index.html');
    // Every run loads what it was given, not what a service worker kept.
    if (path.basename(file) === 'sw.js') { res.writeHead(404).end(); return; }
    fs.readFile(file, (error, body) => {
      if (error) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-cache' }).end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function trace(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tiny-isles-profile-'));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile,
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--use-angle=swiftshader',
           '--autoplay-policy=user-gesture-required', '--window-size=390,844'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    // The page's first-frame mark, put into the trace as a user timing.
    await page.evaluateOnNewDocument(() => {
      let at;
      Object.defineProperty(window, 'tinyIslesFirstFrameMs', {
        configurable: true, get: () => at,
        set: (v) => { at = v; performance.mark('tiny-isles-first-frame'); },
      });
    });
    await page.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel',
                                            'blink.user_timing', 'v8.execute', 'disabled-by-default-v8.cpu_profiler'] });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.tinyIslesFirstFrameMs, { timeout: 180000, polling: 50 });
    await new Promise((r) => setTimeout(r, (windowSeconds + 0.5) * 1000));
    const json = JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8"));
    if (process.env.TRACE) fs.writeFileSync(process.env.TRACE, JSON.stringify(json));
    return json.traceEvents || json;
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

function analyse(events) {
  const mark = events.find((e) => e.name === 'tiny-isles-first-frame');
  if (!mark) throw new Error('the trace holds no first-frame mark');
  const from = mark.ts, to = mark.ts + windowSeconds * 1e6;
  const main = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain' && e.pid === mark.pid);
  const onMain = (e) => e.pid === mark.pid && (!main || e.tid === main.tid);
  const frames = events.filter((e) => onMain(e) && e.name === 'FireAnimationFrame' && e.ph === 'X' && e.ts >= from && e.ts < to)
    .map((e) => e.dur / 1000);
  const tasks = events.filter((e) => onMain(e) && e.name === 'RunTask' && e.ph === 'X' && e.ts >= from && e.ts < to)
    .map((e) => e.dur / 1000);

  // The sampler's profile of the renderer: nodes arrive in chunks, samples with time deltas.
  const nodes = new Map();
  const samples = [];
  const starts = new Map();
  for (const e of events)
    if (e.pid === mark.pid && e.name === 'Profile') starts.set(e.id, e.args.data.startTime);
  const chunks = events.filter((e) => e.pid === mark.pid && e.name === 'ProfileChunk').sort((a, b) => a.ts - b.ts);
  for (const e of chunks) {
    const data = e.args.data;
    for (const n of data.cpuProfile?.nodes || []) nodes.set(`${e.id}:${n.id}`, { ...n, key: `${e.id}:${n.id}` });
    // Each chunk's deltas go on from the last sample of the one before.
    let t = starts.get(e.id) ?? 0;
    const ids = data.cpuProfile?.samples || [];
    const deltas = data.timeDeltas || [];
    for (let i = 0; i < ids.length; ++i) {
      t += deltas[i] || 0;
      samples.push({ key: `${e.id}:${ids[i]}`, t, profile: e.id });
    }
    starts.set(e.id, t);
  }
  samples.sort((a, b) => a.t - b.t);
  const self = new Map(), total = new Map();
  let sampled = 0;
  for (let i = 0; i + 1 < samples.length; ++i) {
    const s = samples[i];
    if (s.t < from || s.t >= to) continue;
    const dt = Math.min(samples[i + 1].t - s.t, 10000) / 1000;
    let node = nodes.get(s.key);
    const name = (n) => n.callFrame?.functionName || `(${n.callFrame?.url?.split('/').pop() || 'anonymous'})`;
    if (!node || name(node) === '(idle)') continue;
    sampled += dt;
    self.set(name(node), (self.get(name(node)) || 0) + dt);
    const seen = new Set();
    for (; node; node = node.parent !== undefined ? nodes.get(`${s.profile}:${node.parent}`) : null) {
      const n = name(node);
      if (seen.has(n)) continue;
      seen.add(n);
      total.set(n, (total.get(n) || 0) + dt);
    }
  }
  return { frames, tasks, self, total, sampled };
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length ? s[Math.floor((s.length - 1) / 2)] : 0; };
for (const site of sites) {
  const server = await serve(path.resolve(site));
  const url = `http://127.0.0.1:${server.address().port}/?language=${language}&clock=2026-12-23T10:00:00`;
  const { frames, tasks, self, total, sampled } = analyse(await trace(url));
  server.close();
  const f = (x) => x.toFixed(1);
  console.log(`== ${site}: ${windowSeconds} s after the first frame`);
  console.log(`   animation frames: ${frames.length}, median ${f(median(frames))} ms, slowest ${f(Math.max(0, ...frames))} ms, ` +
              `over 12 ms: ${frames.filter((d) => d > 12).length}, over 50 ms: ${frames.filter((d) => d > 50).length}`);
  console.log(`   tasks over 50 ms: ${tasks.filter((d) => d > 50).length}, their time past 50 ms: ${f(tasks.reduce((s, d) => s + Math.max(0, d - 50), 0))} ms; ` +
              `busy ${f(tasks.reduce((s, d) => s + d, 0))} ms`);
  console.log(`   sampled (not idle): ${f(sampled)} ms`);
  console.log('   inclusive ms | self ms | function');
  const rows = [...total.entries()].sort((a, b) => b[1] - a[1]).slice(0, top);
  for (const [name, t] of rows) console.log(`   ${f(t).padStart(8)} | ${f(self.get(name) || 0).padStart(7)} | ${name}`);
  console.log('   by self time:');
  for (const [name, t] of [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, top))
    console.log(`   ${f(t).padStart(8)} | ${name}`);
}
