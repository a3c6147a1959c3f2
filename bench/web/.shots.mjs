import http from 'node:http'; import fs from 'node:fs'; import path from 'node:path'; import puppeteer from 'puppeteer-core';
const site = path.resolve(process.argv[2]); const out = process.argv[3]; const lang = process.argv[4] || 'EN';
const server = http.createServer((req, res) => { let f = path.join(site, decodeURIComponent(new URL(req.url, 'http://x').pathname)); if (f.endsWith('/')) f += 'index.html';
  fs.readFile(f, (e, b) => { if (e) { res.writeHead(404).end(); return; } res.writeHead(200, {'Content-Type': f.endsWith('.js') ? 'text/javascript' : f.endsWith('.wasm') ? 'application/wasm' : f.endsWith('.html') ? 'text/html' : 'application/octet-stream'}).end(b); }); });
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
const page = await browser.newPage();
await page.setViewport({ width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true });
page.on('console', (m) => { if (/error|cannot/i.test(m.text())) console.log('console:', m.text()); });
await page.goto(`http://127.0.0.1:${server.address().port}/?language=${lang}&seed=7&clock=2026-12-23T10:00:00`);
await page.waitForFunction(() => window.tinyIslesFirstFrameMs, { polling: 'raf' });
for (const [i, wait] of [[0, 0], [1, 150], [2, 500], [3, 1500]]) { if (wait) await new Promise((r) => setTimeout(r, wait)); await page.screenshot({ path: `${out}-${i}.png` }); }
console.log('first frame', await page.evaluate(() => window.tinyIslesFirstFrameMs));
await browser.close(); server.close();
