// The first load: the site's server (scripts/web-serve.py, serving as
// ./scripts/web.sh's server does) sends the compressed copies made at build time to a
// browser that takes them, and the loading bar counts every byte of the
// program, its WebAssembly included.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.js';

async function get(url, headers = {}) {
  const response = await fetch(url, { headers, redirect: 'manual' });
  return { status: response.status, headers: response.headers, body: Buffer.from(await response.arrayBuffer()) };
}

describe('the site server', () => {
  // A small site: a script with both copies, a picture without, and a
  // script whose brotli copy is older than the script (a stale build).
  let folder, server;
  const script = Buffer.from('var x = "' + 'slow motion '.repeat(200) + '";\n');
  const stale = Buffer.from('var y = 2;\n');
  before(async () => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), 'slowmo-site-'));
    fs.writeFileSync(path.join(folder, 'index.html'), '<!doctype html>');
    fs.writeFileSync(path.join(folder, 'a.js'), script);
    fs.writeFileSync(path.join(folder, 'a.js.br'), zlib.brotliCompressSync(script));
    fs.writeFileSync(path.join(folder, 'a.js.gz'), zlib.gzipSync(script));
    fs.writeFileSync(path.join(folder, 'b.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
    fs.writeFileSync(path.join(folder, 'pic.png'), Buffer.from('not really a png'));
    fs.writeFileSync(path.join(folder, 'old.js.br'), zlib.brotliCompressSync('var y = 1;\n'));
    fs.writeFileSync(path.join(folder, 'old.js'), stale);
    const past = new Date(Date.now() - 60000);
    fs.utimesSync(path.join(folder, 'old.js.br'), past, past);
    fs.writeFileSync(path.join(os.tmpdir(), 'slowmo-site-secret'), 'secret');
    server = await h.serveSite(folder);
  });
  after(async () => {
    await server?.close();
    fs.rmSync(folder, { recursive: true, force: true });
  });

  test('each client gets the copy it accepts, with its coding, type and length', async () => {
    const cases = [
      // file, Accept-Encoding, coding sent (null: the file itself)
      ['a.js', 'gzip, deflate, br', 'br'],
      ['a.js', 'gzip, deflate', 'gzip'],
      ['a.js', '', null],
      ['a.js', 'identity', null],
      ['a.js', 'br;q=0, gzip', 'gzip'],
      ['a.js', 'gzip;q=1, br;q=0.5', 'gzip'],
      ['a.js', '*', 'br'],
      ['a.js', '*;q=0', null],
      ['pic.png', 'br, gzip', null],
      ['old.js', 'br', null],
    ];
    for (const [file, accept, coding] of cases) {
      const r = await get(server.url + file, { 'Accept-Encoding': accept });
      const what = `${file} for "${accept}"`;
      assert.equal(r.status, 200, what);
      assert.equal(r.headers.get('content-encoding'), coding, what);
      assert.equal(r.headers.get('vary'), 'Accept-Encoding', what);
      assert.equal(r.headers.get('cache-control'), 'no-cache', what);
      const copy = path.join(folder, file + ({ br: '.br', gzip: '.gz' }[coding] ?? ''));
      assert.equal(Number(r.headers.get('content-length')), fs.statSync(copy).size, what);
      // fetch() decodes what it is sent: the same bytes whatever the coding.
      assert.deepEqual(r.body, fs.readFileSync(path.join(folder, file)), what);
    }
    assert.equal((await get(server.url + 'b.wasm')).headers.get('content-type'), 'application/wasm');
    assert.match((await get(server.url)).headers.get('content-type'), /^text\/html/);
  });

  test('a copy the browser holds is revalidated by its tag, per coding', async () => {
    const br = await get(server.url + 'a.js', { 'Accept-Encoding': 'br' });
    const plain = await get(server.url + 'a.js', { 'Accept-Encoding': 'identity' });
    assert.notEqual(br.headers.get('etag'), plain.headers.get('etag'));
    const again = await get(server.url + 'a.js', { 'Accept-Encoding': 'br', 'If-None-Match': br.headers.get('etag') });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    const other = await get(server.url + 'a.js', { 'Accept-Encoding': 'identity', 'If-None-Match': br.headers.get('etag') });
    assert.equal(other.status, 200, 'another coding is another copy');
  });

  test('nothing outside the site or missing is served', async () => {
    for (const name of ['missing.js', '..%2Fslowmo-site-secret', '%2e%2e/slowmo-site-secret', 'a.js%00']) {
      assert.equal((await get(server.url + name)).status, 404, name);
    }
  });
});

describe('the first load in the browser', () => {
  test('html, scripts, WebAssembly and data come compressed, and the bar counts every byte of them', async () => {
    const server = await h.serveSite();
    const browser = await h.launch();
    try {
      const page = await browser.newPage();
      page.log = [];
      page.on('pageerror', (e) => page.log.push('page error: ' + e.message));
      // What the bar says, each change.
      await page.evaluateOnNewDocument(() => {
        window.statusSeen = [];
        new MutationObserver(() => {
          const text = document.getElementById('status')?.textContent;
          if (text !== undefined && text !== window.statusSeen.at(-1)) window.statusSeen.push(text);
        }).observe(document, { childList: true, characterData: true, subtree: true });
      });
      await page.setViewport(h.phone);
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      // A line slow enough for the download to come in many parts.
      await cdp.send('Network.emulateNetworkConditions',
        { offline: false, latency: 20, downloadThroughput: 1000000, uploadThroughput: 1000000 });
      const sent = new Map();
      cdp.on('Network.responseReceived', (e) => sent.set(new URL(e.response.url).pathname, {
        coding: Object.entries(e.response.headers).find(([k]) => k.toLowerCase() === 'content-encoding')?.[1],
        type: e.response.mimeType,
      }));
      await page.goto(server.url, { waitUntil: 'load' });
      await h.running(page, 60000);

      const size = (f) => fs.statSync(path.join(h.site, f)).size;
      for (const f of ['/', '/page.js', '/slowmo-arena.js', '/slowmo-arena.wasm', '/slowmo-arena.data']) {
        assert.equal(sent.get(f)?.coding, 'br', `${f} sent with brotli: ${JSON.stringify(sent.get(f))}`);
      }
      assert.equal(sent.get('/slowmo-arena.wasm').type, 'application/wasm', 'the type streaming compilation needs');

      const load = await page.evaluate(() => Module.slowmoLoad);
      const program = ['slowmo-arena.js', 'slowmo-arena.wasm', 'slowmo-arena.data'];
      for (const f of program) assert.equal(load.files[f], size(f), `all of ${f} counted`);
      const pageBytes = size('index.html') + size('audio.js') + size('page.js');
      assert.equal(load.total, pageBytes + program.reduce((n, f) => n + size(f), 0), 'the bar\'s whole');
      assert.equal(load.loaded, load.total);
      // The bar moved while the WebAssembly arrived, not only at its end.
      const wasm = size('slowmo-arena.wasm');
      const during = load.steps.filter((s) => s.wasm > 0 && s.wasm < wasm && s.loaded < load.total);
      assert.ok(during.length >= 5, `the bar moved ${during.length} times while the WebAssembly came in`);
      const fill = await page.$eval('#fill', (e) => e.style.width);
      assert.equal(fill, '100%');
      const seen = await page.evaluate(() => window.statusSeen);
      assert.ok(seen.some((t) => /^Downloading the game: [\d.]+ of [\d.]+ MB$/.test(t)), JSON.stringify(seen.slice(0, 5)));
      assert.ok(seen.includes('Starting the game…'), JSON.stringify(seen.slice(-5)));
      assert.deepEqual(page.log, []);
    } finally {
      await browser.close();
      await server.close();
    }
  });

  test('a file that cannot be downloaded is named on the loading screen', async () => {
    // The site without its WebAssembly, as a server missing a file would be.
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'slowmo-site-'));
    fs.cpSync(h.site, folder, { recursive: true, filter: (f) => !/\.(br|gz)$/.test(f) });
    fs.rmSync(path.join(folder, 'slowmo-arena.wasm'));
    const server = await h.serve(folder);
    const browser = await h.launch();
    try {
      const page = await h.open(browser, server.url, { wait: false });
      const text = await h.until(page, () => document.getElementById('status').textContent,
        (t) => /could not be loaded/.test(t), { what: 'the loading screen to say what failed' });
      assert.equal(text, 'The game could not be loaded (slowmo-arena.wasm: HTTP 404). Reload to try again.');
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display), 'flex');
    } finally {
      await browser.close();
      await server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  test('the compressed copies beside the built site are its files, and pictures have none', () => {
    for (const f of fs.readdirSync(h.site, { recursive: true })) {
      const file = path.join(h.site, f);
      if (!fs.statSync(file).isFile() || /\.(br|gz)$/.test(f)) continue;
      const plain = fs.readFileSync(file);
      if (f.endsWith('.png')) {
        assert.ok(!fs.existsSync(file + '.br') && !fs.existsSync(file + '.gz'), f);
        continue;
      }
      assert.deepEqual(zlib.brotliDecompressSync(fs.readFileSync(file + '.br')), plain, f + '.br');
      assert.deepEqual(zlib.gunzipSync(fs.readFileSync(file + '.gz')), plain, f + '.gz');
    }
  });
});
