// The browser build's figures in Debian's headless Chromium at 1280 x 720,
// as one JSON document (scripts/web-bench.sh runs it):
//   frame time   the page's own counter (Module.slowmoFrameStats()) over
//                60 s of autopilot play, the start-up left out
//   simulation   the same headless autopilot run (seed, arena, frames: five
//                minutes of game time, rounds after rounds), in WebAssembly
//                and natively: the whole run's time over its frames (the
//                browser's clock is too coarse for single frames), best of
//                --runs, and whether both ended in the same state dump
//   download     what a first visit fetches, each file compressed with gzip -9
//   start        navigation to the first drawn menu frame, first visit and
//                again from the offline cache
//
//   node bench/web-bench.js --native build/release/slowmo-arena [--seconds 60] [--seed 1] [--frames 18000] [--runs 5]
//                           [--only simulation] [--out FILE]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import * as h from '../tests/web/harness.js';

const options = { seconds: 60, seed: 1, scene: 1, frames: 18000, runs: 5, native: '', out: '', only: '' };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in options) || process.argv[i + 1] === undefined) {
    console.error(`web-bench: unknown or incomplete option ${process.argv[i]}`);
    process.exit(2);
  }
  options[key] = typeof options[key] === 'number' ? Number(process.argv[i + 1]) : process.argv[i + 1];
}
const say = (text) => console.error('web-bench: ' + text);
const round = (x, digits = 3) => Number(x.toFixed(digits));
const mib = (bytes) => round(bytes / 1048576, 3);

// "Run time: T ms for N frames, X ms per frame", the worst single frame and
// the summary line, from a headless run's output.
function headlessFigures(lines) {
  const text = lines.join('\n');
  const run = /Run time: ([\d.]+) ms for (\d+) frames/.exec(text);
  const sim = /Simulation per frame: mean ([\d.]+) ms, worst ([\d.]+) ms/.exec(text);
  const summary = /Headless run: (.*)/.exec(text);
  if (!run || !sim) throw new Error('no simulation figures in:\n' + text.slice(-2000));
  const runMs = Number(run[1]), frames = Number(run[2]);
  return { runMs, frames, meanMs: runMs / frames, worstMs: Number(sim[2]), summary: summary?.[1] };
}
const best = (runs) => runs.reduce((a, b) => (b.runMs < a.runMs ? b : a));
const wanted = (part) => !options.only || options.only === part;

const server = await h.serve();
const results = {};
try {
  // A first visit on a fresh profile: what it downloads and how soon it draws.
  if (wanted('download')) {
    const browser = await h.launch();
    try {
      const page = await h.open(browser, server.url, { viewport: h.desktop });
      const firstMs = await page.evaluate(() => Module.slowmoStarted);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await h.sleep(500);
      const files = [...new Set(server.requests)].sort();
      let raw = 0, gzip = 0;
      for (const f of files) {
        const data = fs.readFileSync(path.join(h.site, f));
        raw += data.length;
        gzip += zlib.gzipSync(data, { level: 9 }).length;
      }
      // Again, from the service worker's cache.
      const again = await h.open(browser, server.url, { viewport: h.desktop });
      const cachedMs = await again.evaluate(() => Module.slowmoStarted);
      results.download = { files, rawMiB: mib(raw), gzipMiB: mib(gzip), goalMiB: 3, met: gzip <= 3 * 1048576 };
      results.start = { firstVisitMs: round(firstMs, 1), cachedMs: round(cachedMs, 1), goalMs: 1500, met: firstMs <= 1500 };
      say(`download ${mib(gzip)} MiB gzip; first frame after ${round(firstMs, 1)} ms (cached ${round(cachedMs, 1)} ms)`);
    } finally {
      await browser.close();
    }
  }

  // Frame time over autopilot play.
  if (wanted('frame')) {
    const browser = await h.launch();
    try {
      const page = await h.open(browser, `${server.url}?autopilot=1&seed=${options.seed}&scene=${options.scene}`,
        { viewport: h.desktop });
      await h.sleep(1000);
      await page.evaluate(() => Module.slowmoResetFrameStats());
      say(`${options.seconds} s of autopilot play...`);
      const t0 = Date.now();
      await h.sleep(options.seconds * 1000);
      const stats = await page.evaluate(() => Module.slowmoFrameStats());
      const wallS = (Date.now() - t0) / 1000;
      const scene = (await h.dump(page)).scene;
      results.frame = {
        seconds: round(wallS, 1), frames: stats.frames, framesPerSecond: round(stats.frames / wallS, 1),
        meanMs: round(stats.meanMs), p50Ms: stats.p50Ms, p95Ms: stats.p95Ms, p99Ms: stats.p99Ms,
        worstMs: round(stats.worstMs), lastScene: scene, goalMs: 8.3, met: stats.meanMs <= 8.3,
      };
      say(`frame ${round(stats.meanMs)} ms mean, p99 ${stats.p99Ms} ms over ${stats.frames} frames`);
    } finally {
      await browser.close();
    }
  }

  // The same headless round in WebAssembly and natively, each run --runs
  // times on a fresh page or process; the fastest counts.
  if (wanted('simulation')) {
    const query = `?headless=1&autopilot=1&dump=1&seed=${options.seed}&scene=${options.scene}&frames=${options.frames}`;
    const webRuns = [];
    let webState = null;
    const browser = await h.launch();
    try {
      for (let i = 0; i < options.runs; ++i) {
        const page = await h.open(browser, server.url + query, { viewport: h.desktop, wait: false });
        const end = Date.now() + 180000;
        while (!page.log.some((l) => l.startsWith('State: '))) {
          if (Date.now() > end) throw new Error('the headless round in the browser did not end:\n' + page.log.join('\n'));
          await h.sleep(100);
        }
        webRuns.push(headlessFigures(page.log));
        webState = await page.evaluate(() => Module.FS.readFile('/state-dump.json', { encoding: 'utf8' }));
        await page.close();
      }
    } finally {
      await browser.close();
    }
    const nativeRuns = [];
    let nativeState = null;
    if (options.native) {
      for (let i = 0; i < options.runs; ++i) {
        const data = fs.mkdtempSync(path.join(os.tmpdir(), 'slowmo-web-bench-'));
        try {
          const out = execFileSync(path.resolve(options.native), ['--headless', '--autopilot', `--seed=${options.seed}`,
            `--scene=${options.scene}`, `--frames=${options.frames}`, `--data-dir=${data}`,
            `--dump-state=${path.join(data, 'state.json')}`],
          { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8' });
          nativeRuns.push(headlessFigures(out.split('\n')));
          nativeState = fs.readFileSync(path.join(data, 'state.json'), 'utf8');
        } finally {
          fs.rmSync(data, { recursive: true, force: true });
        }
      }
    }
    const web = best(webRuns), native = nativeRuns.length ? best(nativeRuns) : null;
    const ratio = native ? web.runMs / native.runMs : null;
    const perFrame = (r) => round(r.meanMs, 5);
    results.simulation = {
      frames: web.frames, runs: options.runs,
      webRunMs: round(web.runMs, 1), webMeanMs: perFrame(web), webWorstMs: web.worstMs, webRun: web.summary,
      webRunsMs: webRuns.map((r) => round(r.runMs, 1)),
      nativeRunMs: native ? round(native.runMs, 1) : null, nativeMeanMs: native ? perFrame(native) : null,
      nativeWorstMs: native?.worstMs ?? null, nativeRun: native?.summary ?? null,
      nativeRunsMs: nativeRuns.map((r) => round(r.runMs, 1)),
      sameRun: native ? native.summary === web.summary : null,
      sameState: native ? JSON.stringify(JSON.parse(webState)) === JSON.stringify(JSON.parse(nativeState)) : null,
      ratio: ratio === null ? null : round(ratio, 2), goalRatio: 2, met: ratio === null ? null : ratio <= 2,
    };
    say(`simulation ${round(web.runMs, 1)} ms for ${web.frames} frames in WebAssembly` +
      (native ? `, ${round(native.runMs, 1)} ms natively (${round(ratio, 2)}x), same state: ${results.simulation.sameState}` : ''));
  }
} finally {
  await server.close();
}

const browserVersion = execFileSync(h.findChromium(), ['--version'], { encoding: 'utf8' }).trim();
const report = { target: 'web', browser: browserVersion, viewport: '1280x720', seed: options.seed, ...results };
const text = JSON.stringify(report, null, 2) + '\n';
if (options.out) fs.writeFileSync(options.out, text);
process.stdout.write(text);
