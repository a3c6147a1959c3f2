// The page's main-thread tasks that Lighthouse's mobile audit counts as blocking, named:
//   node bench/web/long-tasks.mjs [SITE ...]     (default build/web/site; npm ci in bench/web first)
// Each site is loaded (no network throttling) in Debian's headless Chromium at Lighthouse's phone
// size (412×823 at 1.75 device pixels per point) with a trace of the main thread and V8's
// sampling profiler. Printed: every task from the first paint to SECONDS (10) after the first
// playable frame longer than LONG_MS (12 ms: Lighthouse multiplies task time by 4 and counts
// what passes 50 ms), with the functions that took most of it (a build linked with
// --profiling-funcs names the wasm ones), and their sum past the limit at 4x.
//   ROUNDS=N loads per site (1), SECONDS=S, LONG_MS=M, TOP=N leaf functions per task (3), OWN=N
//   of the game's own functions each task ran under (8).
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const sites = process.argv.slice(2).length ? process.argv.slice(2) : [path.join(root, 'build/web/site')];
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const rounds = Number(process.env.ROUNDS || 1);
const seconds = Number(process.env.SECONDS || 10);
const longMs = Number(process.env.LONG_MS || 12);
const top = Number(process.env.TOP || 3);
const OWN = Number(process.env.OWN || 8);  // the game's functions shown per task, by share of its samples
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };

function serve(folder) {
  const server = http.createServer((req, res) => {
    let file = path.join(folder, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!file.startsWith(path.resolve(folder))) { res.writeHead(403).end(); return; }
    if (file.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file, (error, body) => {
      if (error) { res.writeHead(404).end(); return; }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' }).end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The renderer's main thread: the thread named CrRendererMain of the process that ran the page.
function mainThread(events) {
  const names = events.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const busiest = new Map();
  for (const e of events) if (e.name === 'RunTask') {
    const key = `${e.pid}:${e.tid}`;
    if (names.some((n) => `${n.pid}:${n.tid}` === key)) busiest.set(key, (busiest.get(key) || 0) + (e.dur || 0));
  }
  const [key] = [...busiest.entries()].sort((a, b) => b[1] - a[1])[0] || [];
  return key;
}

// Samples of V8's profiler as [time µs, function name] from the trace's profile chunks: those
// of the profile started on the main thread (the chunks come from the profiler's own thread).
function samples(events, key) {
  const [pid] = key.split(':');
  const started = events.find((e) => e.name === 'Profile' && `${e.pid}:${e.tid}` === key);
  if (!started) return [];
  const nodes = new Map();
  const out = [];
  let t = started.args.data.startTime;
  for (const e of events) {
    if (e.name !== 'ProfileChunk' || String(e.pid) !== pid || e.id !== started.id) continue;
    const p = e.args.data.cpuProfile || {};
    for (const n of p.nodes || []) nodes.set(n.id, { name: n.callFrame.functionName || `(${n.callFrame.url ? 'js' : 'program'})`, parent: n.parent });
    const deltas = e.args.data.timeDeltas || [];
    (p.samples || []).forEach((id, i) => { t += deltas[i] || 0; out.push([t, id]); });
  }
  // Each sample as its leaf and the game's own functions it ran under (what the game asked
  // for: a picture's rasterising, a label's layout), each counted once.
  const own = (id) => {
    const names = new Set();
    for (let n = nodes.get(id); n; n = nodes.get(n.parent)) if (/^(engine|game|app)::/.test(n.name)) names.add(n.name.replace(/\(.*$/, ''));
    return names.size ? [...names] : ['-'];
  };
  return out.map(([time, id]) => [time, nodes.get(id)?.name || '?', own(id)]);
}

async function load(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tiny-isles-tasks-'));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile,
    args: [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []), '--autoplay-policy=user-gesture-required'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true });
    await page.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline',
      'v8.execute', 'disabled-by-default-v8.cpu_profiler', 'blink.user_timing', 'loading'] });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.tinyIslesFirstFrameMs, { timeout: 120000, polling: 50 });
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const firstFrame = await page.evaluate(() => window.tinyIslesFirstFrameMs);
    const navStart = await page.evaluate(() => performance.timeOrigin);
    const events = JSON.parse(Buffer.from(await page.tracing.stop()).toString()).traceEvents;
    const key = mainThread(events);
    const paint = events.find((e) => e.name === 'firstPaint' || e.name === 'firstContentfulPaint');
    const nav = events.find((e) => e.name === 'navigationStart' && `${e.pid}:${e.tid}` === key) || paint;
    const from = paint ? paint.ts : 0;
    const until = nav.ts + (firstFrame + seconds * 1000) * 1000;
    const tasks = events.filter((e) => e.name === 'RunTask' && `${e.pid}:${e.tid}` === key && e.ts >= from &&
      e.ts <= until && e.dur >= longMs * 1000).sort((a, b) => a.ts - b.ts);
    const sampled = samples(events, key);
    void navStart;
    return {
      firstFrame, tasks: tasks.map((task) => {
        const leaves = new Map(), owners = new Map();
        for (const [time, leaf, owner] of sampled) if (time >= task.ts && time <= task.ts + task.dur) {
          leaves.set(leaf, (leaves.get(leaf) || 0) + 1);
          for (const o of owner) owners.set(o, (owners.get(o) || 0) + 1);
        }
        const all = [...leaves.values()].reduce((a, b) => a + b, 0) || 1;
        const most = (counts, n) => [...counts.entries()].sort((a, b) => b[1] - a[1]).slice(0, n)
          .map(([name, c]) => `${name.slice(0, 60)} ${Math.round((100 * c) / all)}%`);
        return { at: (task.ts - nav.ts) / 1000, ms: task.dur / 1000, names: most(leaves, top), owners: most(owners, OWN) };
      }),
    };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

for (const site of sites) {
  const server = await serve(path.resolve(site));
  const url = `http://127.0.0.1:${server.address().port}/`;
  for (let i = 0; i < rounds; ++i) {
    const { firstFrame, tasks } = await load(url);
    const past = tasks.reduce((sum, t) => sum + Math.max(0, 4 * t.ms - 50), 0);
    console.log(`== ${site} (round ${i + 1}): first playable frame at ${Math.round(firstFrame)} ms; ` +
                `${tasks.length} tasks over ${longMs} ms, ${Math.round(past)} ms past 50 ms at 4x`);
    for (const t of tasks) console.log(`  ${String(Math.round(t.at)).padStart(6)} ms  ${t.ms.toFixed(1).padStart(6)} ms  ` +
                                        `${t.names.join(', ')}\n                          in: ${t.owners.join(', ')}`);
  }
  server.close();
}
