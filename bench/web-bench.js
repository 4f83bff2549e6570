// The browser build's figures in Debian's headless Chromium at 1280 x 720,
// each beside its goal, as one JSON document (scripts/web-bench.sh runs it);
// exits 1 when a goal is missed. The site is served as ./scripts/web.sh's
// server serves it (scripts/web-serve.py: compressed copies, revalidation).
//   download     a first visit on a fresh profile over a phone's mobile
//                line (CDP: 1.6 Mbit/s, 150 ms latency, the CPU 4x slower):
//                the bytes as transferred (Network.loadingFinished's
//                encodedDataLength) until the first menu frame is on screen
//   start        navigation to that frame's pixels on the screen (the
//                animation frame after the first drawn one), on that line;
//                again from the offline cache, unthrottled
//   frame        60 s of autopilot play: the intervals between the page's
//                animation frames (what the player sees) beside the main
//                thread's share of the wall time and the game's own time
//                per frame
//   simulation   the same headless autopilot run (seed, arena, frames) in
//                WebAssembly and natively, all pinned to one core (taskset)
//                and alternating run by run; the best of --runs each, and
//                whether all ended in the same state dump. The goal is taken
//                with the program compiled in full before it starts (like
//                the native build); a browser compiling as it runs is shown
//                beside it
//
//   node bench/web-bench.js --native build/release/slowmo-arena [--seconds 60] [--seed 1] [--frames 18000]
//                           [--runs 5] [--core N] [--only download|frame|simulation] [--out FILE]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as h from '../tests/web/harness.js';

const options = {
  seconds: 60, seed: 1, scene: 1, frames: 18000, runs: 5, core: os.cpus().length - 1, native: '', out: '', only: '',
};
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in options) || process.argv[i + 1] === undefined) {
    console.error(`web-bench: unknown or incomplete option ${process.argv[i]}`);
    process.exit(2);
  }
  options[key] = typeof options[key] === 'number' ? Number(process.argv[i + 1]) : process.argv[i + 1];
}
const say = (text) => console.error('web-bench: ' + text);
const round = (x, digits = 3) => (x === null || x === undefined ? null : Number(x.toFixed(digits)));
const mib = (bytes) => round(bytes / 1048576, 3);
const wanted = (part) => !options.only || options.only === part;
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

// A phone on mobile data: CDP's network and CPU emulation.
const line = { latencyMs: 150, megabitsPerSecond: 1.6, cpuSlowdown: 4 };
const goals = { wireMiB: 1.1, startMs: 4000, frameMs: 8.3, ratio: 1.6 };

// "Run time: T ms for N frames", the worst single frame and the summary
// line, from a headless run's output.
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

const server = await h.serveSite();
const results = {};
try {
  if (wanted('download')) {
    const browser = await h.launch();
    try {
      const page = await browser.newPage();
      page.log = [];
      page.on('console', (m) => page.log.push(m.text()));
      await page.setViewport(h.desktop);
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: line.latencyMs, downloadThroughput: line.megabitsPerSecond * 1e6 / 8,
        uploadThroughput: line.megabitsPerSecond * 1e6 / 8,
      });
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: line.cpuSlowdown });
      const urls = new Map(), wire = new Map(), encodings = new Map();
      cdp.on('Network.responseReceived', (e) => {
        urls.set(e.requestId, new URL(e.response.url).pathname);
        const headers = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
        encodings.set(e.requestId, headers['content-encoding'] || 'identity');
      });
      cdp.on('Network.loadingFinished', (e) => wire.set(e.requestId, e.encodedDataLength));
      await page.goto(server.url, { waitUntil: 'load', timeout: 120000 });
      await h.until(page, () => (window.Module && Module.slowmoShown) || null, (x) => x, {
        timeout: 120000, what: 'the first frame on the screen',
      });
      const shownAt = await page.evaluate(() => ({ drawn: Module.slowmoStarted, shown: Module.slowmoShown }));
      const files = {};
      let bytes = 0;
      for (const [id, n] of wire) {
        const name = urls.get(id) || id;
        files[name] = { wireBytes: n, encoding: encodings.get(id) };
        bytes += n;
      }
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
      await page.evaluate(() => navigator.serviceWorker.ready);
      await h.until(page, () => !!navigator.serviceWorker.controller || 'waiting', (x) => x === true, {
        what: 'the offline cache in charge', timeout: 20000,
      }).catch(() => page.reload({ waitUntil: 'load' }));
      const again = await h.open(browser, server.url, { viewport: h.desktop });
      await h.until(again, () => Module.slowmoShown || null, (x) => x, { what: 'the cached start' });
      const cachedMs = await again.evaluate(() => Module.slowmoShown);
      results.download = {
        line, files, wireMiB: mib(bytes), goalMiB: goals.wireMiB, met: bytes <= goals.wireMiB * 1048576,
      };
      results.start = {
        line, drawnMs: round(shownAt.drawn, 1), firstVisitMs: round(shownAt.shown, 1), cachedMs: round(cachedMs, 1),
        goalMs: goals.startMs, met: shownAt.shown <= goals.startMs,
      };
      say(`first visit on the mobile line: ${mib(bytes)} MiB on the wire, first frame on screen after ` +
        `${round(shownAt.shown, 1)} ms (cached, unthrottled: ${round(cachedMs, 1)} ms)`);
    } finally {
      await browser.close();
    }
  }

  if (wanted('frame')) {
    const browser = await h.launch();
    try {
      const play = await browser.newPage();
      // The page's own animation frames, timed from before the game loads.
      await play.evaluateOnNewDocument(() => {
        window.slowmoIntervals = [];
        let last = 0;
        const tick = (t) => {
          if (last) window.slowmoIntervals.push(t - last);
          last = t;
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      await play.setViewport(h.desktop);
      await play.goto(`${server.url}?autopilot=1&seed=${options.seed}&scene=${options.scene}`, { waitUntil: 'load' });
      await h.running(play);
      await h.sleep(1000);
      const cdp = await play.createCDPSession();
      await cdp.send('Performance.enable');
      const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
      await play.evaluate(() => { Module.slowmoResetFrameStats(); window.slowmoIntervals = []; });
      const busy0 = await busy();
      say(`${options.seconds} s of autopilot play...`);
      const t0 = Date.now();
      await h.sleep(options.seconds * 1000);
      const busy1 = await busy();
      const wallS = (Date.now() - t0) / 1000;
      const stats = await play.evaluate(() => Module.slowmoFrameStats());
      const intervals = (await play.evaluate(() => window.slowmoIntervals)).sort((a, b) => a - b);
      const mean = intervals.reduce((a, b) => a + b, 0) / intervals.length;
      const scene = (await h.dump(play)).scene;
      results.frame = {
        seconds: round(wallS, 1), lastScene: scene,
        intervalMeanMs: round(mean), intervalP50Ms: round(percentile(intervals, 0.5)),
        intervalP95Ms: round(percentile(intervals, 0.95)), intervalP99Ms: round(percentile(intervals, 0.99)),
        intervalWorstMs: round(intervals.at(-1)), framesPerSecond: round(intervals.length / wallS, 1),
        mainThreadShare: round((busy1 - busy0) / wallS, 3),
        frames: stats.frames, meanMs: round(stats.meanMs), p50Ms: stats.p50Ms, p95Ms: stats.p95Ms, p99Ms: stats.p99Ms,
        worstMs: round(stats.worstMs), goalMs: goals.frameMs, met: stats.meanMs <= goals.frameMs,
      };
      say(`animation frames every ${round(mean)} ms (p99 ${results.frame.intervalP99Ms} ms); main thread busy ` +
        `${round(100 * results.frame.mainThreadShare, 1)}% of the time; the game's frame ${round(stats.meanMs)} ms`);
    } finally {
      await browser.close();
    }
  }

  if (wanted('simulation')) {
    // The browser two ways, on the same core. One compiles the whole
    // program before it starts (V8's optimising compiler for every function
    // at once), so that its timed round holds only the simulation, as the
    // native one does: the goal's figure. The other as a player's browser
    // is, compiling as the round goes (a quick first tier, the hot functions
    // again in the background, on the same core): a first visit's first
    // seconds, shown beside it. A round of a few hundred milliseconds is
    // mostly that compiling; over a round of minutes it fades (--frames).
    const core = String(options.core);
    const query = `?headless=1&autopilot=1&dump=1&seed=${options.seed}&scene=${options.scene}&frames=${options.frames}`;
    const ways = {
      compiled: { flags: ['--js-flags=--no-liftoff --no-wasm-lazy-compilation'], runs: [], state: null },
      tiered: { flags: [], runs: [], state: null },
    };
    const nativeRuns = [];
    let nativeState = null;
    // A browser of its own for each run, closed before the next: an idle
    // browser on the core slows the native run by a tenth.
    for (let i = 0; i < options.runs; ++i) {
      for (const way of Object.values(ways)) {
        const browser = await h.launch({ pin: core, args: way.flags });
        try {
          const page = await h.open(browser, server.url + query, { viewport: h.desktop, wait: false });
          const end = Date.now() + 300000;
          while (!page.log.some((l) => l.startsWith('State: '))) {
            if (Date.now() > end) throw new Error('the headless round in the browser did not end:\n' + page.log.join('\n'));
            await h.sleep(100);
          }
          way.runs.push(headlessFigures(page.log));
          way.state = await page.evaluate(() => Module.FS.readFile('/state-dump.json', { encoding: 'utf8' }));
        } finally {
          await browser.close();
        }
      }
      if (!options.native) continue;
      const data = fs.mkdtempSync(path.join(os.tmpdir(), 'slowmo-web-bench-'));
      try {
        const out = execFileSync('/usr/bin/taskset', ['-c', core, path.resolve(options.native), '--headless',
          '--autopilot', `--seed=${options.seed}`, `--scene=${options.scene}`, `--frames=${options.frames}`,
          `--data-dir=${data}`, `--dump-state=${path.join(data, 'state.json')}`],
        { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8' });
        nativeRuns.push(headlessFigures(out.split('\n')));
        nativeState = fs.readFileSync(path.join(data, 'state.json'), 'utf8');
      } finally {
        fs.rmSync(data, { recursive: true, force: true });
      }
      say(`run ${i + 1}: ${round(ways.compiled.runs.at(-1).runMs, 1)} ms in WebAssembly compiled before the start, ` +
        `${round(ways.tiered.runs.at(-1).runMs, 1)} ms compiled as it runs, ${round(nativeRuns.at(-1).runMs, 1)} ms natively`);
    }
    const native = nativeRuns.length ? best(nativeRuns) : null;
    const perFrame = (r) => round(r.meanMs, 5);
    // The dump's very bytes: the same numbers printed the same way.
    const sameState = (way) => (native ? way.state === nativeState : null);
    const figures = (way) => {
      const web = best(way.runs);
      const ratio = native ? web.runMs / native.runMs : null;
      return {
        runMs: round(web.runMs, 1), meanMs: perFrame(web), worstMs: web.worstMs, run: web.summary,
        runsMs: way.runs.map((r) => round(r.runMs, 1)), ratio: round(ratio, 2),
        sameRun: native ? native.summary === web.summary : null, sameState: sameState(way),
      };
    };
    const compiled = figures(ways.compiled), tiered = figures(ways.tiered);
    results.simulation = {
      frames: best(ways.compiled.runs).frames, runs: options.runs, core: options.core,
      web: compiled, webTiered: tiered,
      nativeRunMs: native ? round(native.runMs, 1) : null, nativeMeanMs: native ? perFrame(native) : null,
      nativeWorstMs: native?.worstMs ?? null, nativeRun: native?.summary ?? null,
      nativeRunsMs: nativeRuns.map((r) => round(r.runMs, 1)),
      ratio: compiled.ratio, goalRatio: goals.ratio,
      sameState: native ? compiled.sameState && tiered.sameState : null,
      met: compiled.ratio === null ? null : compiled.ratio <= goals.ratio,
    };
    say(`simulation on core ${core}, ${compiled.runMs} ms for ${results.simulation.frames} frames in WebAssembly` +
      ` compiled before the start, ${tiered.runMs} ms compiled as it runs` +
      (native ? `, ${results.simulation.nativeRunMs} ms natively (${compiled.ratio}x, ${tiered.ratio}x), ` +
        `same state: ${results.simulation.sameState}` : ''));
  }
} finally {
  await server.close();
}

const browserVersion = execFileSync(h.findChromium(), ['--version'], { encoding: 'utf8' }).trim();
const report = { target: 'web', browser: browserVersion, viewport: '1280x720', seed: options.seed, ...results };
const text = JSON.stringify(report, null, 2) + '\n';
if (options.out) fs.writeFileSync(options.out, text);
process.stdout.write(text);

// Each goal beside its figure.
const rows = [];
const { download: d, start: st, frame: f, simulation: s } = results;
if (d) rows.push(['first visit on the mobile line, bytes on the wire', `${d.wireMiB} MiB`, `<= ${d.goalMiB} MiB`, d.met]);
if (st) rows.push(['navigation to the first menu frame on screen, mobile line', `${st.firstVisitMs} ms`, `<= ${st.goalMs} ms`, st.met]);
if (f) {
  rows.push(['autopilot play: time between animation frames', `mean ${f.intervalMeanMs} ms, p99 ${f.intervalP99Ms} ms`, '', null]);
  rows.push(['autopilot play: the game\'s main-thread time per frame', `mean ${f.meanMs} ms (main thread busy ` +
    `${round(100 * f.mainThreadShare, 1)}%)`, `<= ${f.goalMs} ms`, f.met]);
}
if (s) {
  rows.push(['simulation on one core, WebAssembly (compiled before the start) / native',
    `${s.ratio}x (same state: ${s.sameState})`, `<= ${s.goalRatio}x`, s.met === null ? null : s.met && s.sameState]);
  rows.push(['the same in a browser compiling as it runs (a first visit\'s first seconds)', `${s.webTiered.ratio}x`, '', null]);
}
const widths = [0, 1, 2].map((i) => Math.max(...rows.map((r) => String(r[i]).length)));
for (const r of rows) {
  console.error([0, 1, 2].map((i) => String(r[i]).padEnd(widths[i])).join('  ') + '  ' +
    (r[3] === null ? '' : r[3] ? 'met' : 'MISSED'));
}
process.exitCode = rows.some((r) => r[3] === false) ? 1 : 0;
