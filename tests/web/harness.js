// What the browser tests and the browser benchmark share: the site served on
// 127.0.0.1 by this process, Debian's Chromium started headless on a fresh
// profile, and the page's test hooks (page/page.js) read from Node.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '../..');
export const site = process.env.SLOWMO_WEB_SITE || path.join(repo, 'build/web/site');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.json': 'application/json',
};

// The site on an ephemeral port. `offline = true` makes it drop every
// request, as a machine without the network would; `requests` lists the
// paths asked for.
export async function serve(folder = site) {
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    throw new Error(`No site in ${folder}: build it with ./scripts/web.sh --build-only`);
  }
  const state = { offline: false, requests: [] };
  const server = http.createServer((req, res) => {
    if (state.offline) { req.socket.destroy(); return; }
    const url = new URL(req.url, 'http://127.0.0.1');
    const name = url.pathname === '/' ? '/index.html' : decodeURIComponent(url.pathname);
    const file = path.resolve(folder, '.' + name);
    if (!file.startsWith(path.resolve(folder) + path.sep) || !fs.statSync(file, { throwIfNoEntry: false })?.isFile()) {
      res.writeHead(404).end();
      return;
    }
    state.requests.push(name);
    // The service worker is never taken from the HTTP cache.
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  state.url = `http://127.0.0.1:${server.address().port}/`;
  state.close = () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); });
  return state;
}

// The site served as ./scripts/web.sh's server serves it (scripts/web-serve.py:
// compressed copies, revalidation), on a free port.
export async function serveSite(folder = site) {
  const child = spawn('/usr/bin/python3', [path.join(repo, 'scripts/web-serve.py'), '--quiet', '--port', '0', folder],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const found = /http:\/\/[\d.]+:\d+\//.exec(text);
      if (found) resolve(found[0]);
    });
    child.on('exit', (code) => reject(new Error(`web-serve.py ended (${code}) before serving: ${text}`)));
  });
  return { url, close: () => new Promise((resolve) => { child.once('exit', resolve); child.kill(); }) };
}

// Debian's chromium: SLOWMO_CHROMIUM, else the first of these on PATH.
export function findChromium() {
  if (process.env.SLOWMO_CHROMIUM) return process.env.SLOWMO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try { fs.accessSync(candidate, fs.constants.X_OK); return candidate; } catch { /* next */ }
    }
  }
  throw new Error('No chromium on PATH (install Debian\'s chromium, or set SLOWMO_CHROMIUM)');
}

// Headless Chromium on a profile of its own, deleted at close; or on
// `profile`, a folder the caller keeps (a browser started again on it).
// WebGL comes from SwiftShader; the sandbox is left out only for root, which
// it refuses. `pin` names CPU cores (taskset's list, e.g. '3') that the whole
// browser is kept on; `args` are more of its switches.
export async function launch({ profile: kept, pin = '', args: more = [] } = {}) {
  const profile = kept || fs.mkdtempSync(path.join(os.tmpdir(), 'slowmo-web-profile-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  args.push(...more);
  const chromium = findChromium();
  const browser = await puppeteer.launch({
    executablePath: pin ? '/usr/bin/taskset' : chromium, ignoreDefaultArgs: true,
    args: [...(pin ? ['-c', pin, chromium] : []), ...args, 'about:blank'], pipe: true,
    defaultViewport: null, protocolTimeout: 120000,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close().catch(() => {});
    if (!kept) fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

export const phone = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };
export const desktop = { width: 1280, height: 720, deviceScaleFactor: 1 };

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` (run in the page) until `test` accepts its value.
export async function until(page, probe, test, { timeout = 20000, what = 'the page' } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try { last = await page.evaluate(probe); } catch (e) { last = e.message; }
    if (test(last)) return last;
    if (Date.now() > end) throw new Error(`Timed out waiting for ${what}; last seen: ${JSON.stringify(last)?.slice(0, 600)}`);
    await sleep(50);
  }
}

// A new tab on `url` with the phone's screen (or `viewport`), its console
// kept in `page.log`, once the game's frames run.
export async function open(browser, url, { viewport = phone, wait = true } = {}) {
  const page = await browser.newPage();
  page.log = [];
  page.on('console', (m) => page.log.push(m.text()));
  page.on('pageerror', (e) => page.log.push('page error: ' + e.message));
  await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load', timeout: 120000 });
  if (wait) await running(page);
  return page;
}

// The game has started and drawn a few frames.
export function running(page, timeout = 20000) {
  return until(page, () => (window.Module && Module.slowmoStarted && Module.calledRun ? Module.slowmoStateDump() : null),
    (s) => s && s.frames > 3, { timeout, what: 'the game to run' });
}

export const dump = (page) => page.evaluate(() => Module.slowmoStateDump());
export const onScreen = (page) => page.evaluate(() => Module.slowmoScreen());

// Touches through the browser's own touch input (CDP), as fingers on a phone.
export class Fingers {
  constructor(session) { this.session = session; }
  static async of(page) { return new Fingers(await page.createCDPSession()); }
  send(type, points) {
    return this.session.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }
  async tap(x, y) {
    await this.send('touchStart', [{ x, y, id: 1 }]);
    await sleep(60);
    await this.send('touchEnd', []);
    await sleep(60);
  }
}

// The reachable button bound to `operation` (with `argument`, when given).
export async function button(page, operation, argument) {
  const screen = await onScreen(page);
  return screen.buttons.find((b) => b.operation === operation && (argument === undefined || b.argument === argument));
}

// Taps the button bound to `operation` once it can be reached.
export async function tapButton(page, fingers, operation, argument, timeout = 10000) {
  const b = await until(page, () => Module.slowmoScreen(), (s) => s && s.buttons.some(
    (x) => x.operation === operation && (argument === undefined || x.argument === argument)),
  { timeout, what: `a button bound to ${operation}` }).then((s) => s.buttons.find(
    (x) => x.operation === operation && (argument === undefined || x.argument === argument)));
  await fingers.tap(b.x, b.y);
  return b;
}

// A PNG of the page as the player sees it (the game cannot save its own
// picture in a browser), into each of `folders`.
export async function shoot(page, name, folders) {
  const png = await page.screenshot({ type: 'png' });
  for (const folder of folders) {
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, name), png);
  }
}

// Where screenshots go: SLOWMO_WEB_SHOTS (colon-separated folders).
export function shotFolders() {
  const set = process.env.SLOWMO_WEB_SHOTS;
  return set ? set.split(':').filter(Boolean) : [path.join(repo, 'build/web/shots')];
}

// The site served by the real leaderboard server (./scripts/web.sh's, built
// by the release preset), with its store in a fresh folder and the game's
// native build replaying what is reported: the API on the page's own origin.
export async function serveWithBoard(folder = site) {
  const bin = path.join(repo, 'build/release');
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'slowmo-web-board-'));
  let log = '';
  const child = spawn(path.join(bin, 'slowmo-arena-server'), ['--port', '0', '--data-dir', data, '--site', folder,
    '--game', path.join(bin, 'slowmo-arena'), '--workers', '1'], { stdio: ['ignore', 'pipe', 'pipe'] });
  child.stderr.on('data', (chunk) => { log += chunk; });
  const url = await new Promise((resolve, reject) => {
    child.stdout.on('data', (chunk) => {
      log += chunk;
      const found = /listening on (127\.0\.0\.1:\d+)/.exec(log);
      if (found) resolve(`http://${found[1]}/`);
    });
    child.on('exit', (code) => reject(new Error(`slowmo-arena-server ended (${code}) before serving: ${log}`)));
  });
  return {
    url,
    log: () => log,
    // Stops the server (again: nothing more) and drops its store.
    close: () => new Promise((resolve) => {
      const done = () => { fs.rmSync(data, { recursive: true, force: true }); resolve(); };
      if (child.exitCode !== null || child.signalCode !== null) { done(); return; }
      child.once('exit', done);
      child.kill();
    }),
  };
}
