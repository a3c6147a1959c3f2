// What both browser tests need around the game's page: a free port, the built site served on
// it, and Debian's Chromium started the way a phone's browser behaves.
import puppeteer from 'puppeteer-core';
import { spawn } from 'node:child_process';
import net from 'node:net';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Serves `site` on a free port on 127.0.0.1 and resolves once it answers; `kill()` stops it.
export async function serveSite(site) {
  const port = await freePort();
  const server = spawn('/usr/bin/python3', ['-m', 'http.server', '--bind', '127.0.0.1', String(port)],
    { cwd: site, stdio: 'ignore' });
  const answers = () => new Promise((resolve) => {
    const c = net.connect(port, '127.0.0.1', () => { c.end(); resolve(true); });
    c.on('error', () => resolve(false));
  });
  for (const end = Date.now() + 10000; Date.now() < end; await sleep(50))
    if (await answers()) return { port, kill: () => server.kill() };
  server.kill();
  throw new Error('the page server did not come up');
}

// Chromium (CHROMIUM, else Debian's) on a profile of the test's own. As on a phone, audio may
// start only after a tap ("user-gesture-required" lets a page's own audio start untapped), so
// audio that starts without one fails the audio check. Root cannot run Chromium's sandbox.
export function launchChromium(profile) {
  const args = ['--use-angle=swiftshader', '--autoplay-policy=document-user-activation-required'];
  if (process.getuid?.() === 0) args.unshift('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
  });
}
