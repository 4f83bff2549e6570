// The online board in the browser. Served by the real leaderboard server, the
// page reports a new best with the recording this browser made, the server
// replays it natively and ranks it, and the page shows the rank on the
// results screen and on the LEADERBOARD screen. Served by a plain file
// server (no API), the board stays the local one.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import * as h from './harness.js';

async function withBrowser(run) {
  const browser = await h.launch();
  try { await run(browser); } finally { await browser.close(); }
}

const labels = async (page) => (await h.onScreen(page)).labels;

// A desktop player on the same board: the native game's headless autopilot
// round, reported to `url` at its end; its score once the server verified it.
async function desktopPlayer(url) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'slowmo-web-desktop-'));
  try {
    const run = spawnSync(path.join(h.repo, 'build/release/slowmo-arena'), ['--headless', '--seed', '5', '--data-dir', data],
      { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy', SLOWMO_GAME_SERVER: url.replace(/\/$/, ''),
        XDG_DATA_HOME: data }, encoding: 'utf8', timeout: 60000 });
    assert.equal(run.status, 0, run.stdout + run.stderr);
    const score = Number(/Round: arena \d+, score (\d+),/.exec(run.stdout)?.[1]);
    assert.match(run.stdout, /Game server: the high score \d+ was reported/);
    for (const end = Date.now() + 30000; Date.now() < end; await h.sleep(100)) {
      const board = await (await fetch(url + 'api/v1/board?period=all')).json();
      if (board.entries.length) { assert.equal(board.entries[0].score, score); return score; }
    }
    throw new Error('the desktop round was never ranked');
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

// Plays a round with the fingers: the player stands and fires all round
// (the right stick swept to and fro) until the enemies bring it down, then
// declines the revive. The round's score, above 0 once something was shot.
async function playUntilDown(page, fingers) {
  await h.tapButton(page, fingers, 'Play');
  await h.until(page, () => Module.slowmoStateDump(), (s) => s && s.player && s.player.state === 'alive',
    { what: 'an arena' });
  const right = (await h.onScreen(page)).sticks.find((s) => s.path.endsWith('JoyStick2'));
  const at = (angle) => [{ id: 2, x: right.x + 0.9 * right.radius * Math.cos(angle),
    y: right.y - 0.9 * right.radius * Math.sin(angle) }];
  await fingers.send('touchStart', at(0));
  const end = Date.now() + 90000;
  let down = null;
  for (let i = 0; !down && Date.now() < end; ++i) {
    // Left and right along the floor, a little upwards.
    await fingers.send('touchMove', at(i % 40 < 20 ? 0.15 : Math.PI - 0.15));
    await h.sleep(50);
    const d = await h.dump(page);
    if (d.player && d.player.state !== 'alive') down = d;
  }
  await fingers.send('touchEnd', []);
  assert.ok(down, 'the enemies brought the player down');
  await h.tapButton(page, fingers, 'Death');
  const results = await h.until(page, () => Module.slowmoStateDump(), (s) => s && s.player && s.player.state === 'dead',
    { what: 'the results screen' });
  return results.player.score;
}

describe('the online board', () => {
  test('a round played in the browser is reported, verified by the native replay, and ranked on the desktop\'s board', async () => {
    const server = await h.serveWithBoard();
    try {
      const desktop = await desktopPlayer(server.url);
      await withBrowser(async (browser) => {
        const page = await h.open(browser, server.url + '?seed=4');
        const fingers = await h.Fingers.of(page);
        const score = await playUntilDown(page, fingers);
        assert.ok(score > 0 && score < desktop, `the round scored (${score}), below the desktop's ${desktop}`);

        // The results screen follows the report until the server has ranked it.
        const lines = [];
        await h.until(page, () => Module.slowmoScreen().labels, (l) => {
          const line = l.find((t) => t.startsWith('NEW HIGHSCORE'));
          if (line && lines.at(-1) !== line) lines.push(line);
          return line && /GLOBAL RANK \d+$/.test(line);
        }, { timeout: 60000, what: 'the new best\'s rank on the results screen' });
        assert.equal(lines.at(-1), 'NEW HIGHSCORE! GLOBAL RANK 2', lines.join(' / '));
        assert.ok((await labels(page)).includes(`HIGHSCORE : ${score}`));
        await h.shoot(page, 'results-global-rank.png', h.shotFolders());

        // The server's own board: the browser's score, verified natively, under the desktop's.
        const board = await (await fetch(server.url + 'api/v1/board?period=all')).json();
        assert.deepEqual(board.entries.map((e) => e.score), [desktop, score]);
        // The proof is kept in the browser's storage beside the ten newest recordings.
        const best = await page.evaluate(() => Module.FS.readFile('/persistent/best-run.jsonl', { encoding: 'utf8' }));
        assert.ok(JSON.parse(best.slice(0, best.indexOf('\n'))).format, 'the best run\'s recording starts with its header');
        const secret = await page.evaluate(() => Module.FS.readFile('/persistent/game-server.secret', { encoding: 'utf8' }));
        assert.match(secret, /^[0-9a-f]{32}\n$/, 'the device\'s secret is kept with the progress');
        assert.ok(!server.log().includes(secret.trim()), 'the server never logs the secret');
        assert.ok(!page.log.some((l) => l.includes(secret.trim())), 'the page never logs the secret');

        // The LEADERBOARD screen lists the global board with the player on it.
        await h.tapButton(page, fingers, 'MainMenu');
        await h.tapButton(page, fingers, 'ShowLeaderboard');
        const shown = await h.until(page, () => Module.slowmoScreen().labels,
          (l) => l.includes('YOU') && l.some((t) => t.includes('VERIFIED')), { what: 'the global board', timeout: 20000 });
        for (const part of ['ALL TIME', '1.', 'Player 1', String(desktop), '2.', 'YOU', String(score)])
          assert.ok(shown.includes(part), `${part} in ${shown.join(' | ')}`);
        assert.ok(shown.includes(`YOUR LAST SCORE ${score} VERIFIED`), shown.join(' | '));
        await h.shoot(page, 'leaderboard-global.png', h.shotFolders());
        // This week's board holds both rounds too.
        await h.tapButton(page, fingers, 'SwitchPeriod');
        const week = await h.until(page, () => Module.slowmoScreen().labels,
          (l) => l.includes('THIS WEEK') && l.includes('YOU'), { what: 'this week\'s board' });
        assert.ok(week.includes('2.') && week.includes(String(desktop)), week.join(' | '));

        // With the server gone the screen says so, and the game goes on.
        await h.tapButton(page, fingers, 'Close');
        await server.close();
        await h.tapButton(page, fingers, 'ShowLeaderboard');
        await h.until(page, () => Module.slowmoScreen().labels, (l) => l.includes('THE SERVER CANNOT BE REACHED'),
          { what: 'the screen without a server' });
        await h.tapButton(page, fingers, 'Close');
        assert.deepEqual(page.log.filter((l) => l.startsWith('page error')), []);
      });
    } finally {
      await server.close();
    }
  });

  test('a page from a plain file server keeps the local board and makes no secret', async () => {
    const server = await h.serveSite();
    try {
      await withBrowser(async (browser) => {
        const page = await h.open(browser, server.url);
        const fingers = await h.Fingers.of(page);
        await h.sleep(500);  // the health probe has its answer
        await h.tapButton(page, fingers, 'ShowLeaderboard');
        await h.until(page, () => Module.slowmoScreen().buttons, (b) => b.some((x) => x.operation === 'Close'),
          { what: 'the leaderboard screen' });
        const shown = await labels(page);
        assert.ok(!shown.includes('ALL TIME') && !shown.includes('LOADING'), shown.join(' | '));
        const secret = await page.evaluate(() => Module.FS.analyzePath('/persistent/game-server.secret').exists);
        assert.equal(secret, false);
      });
    } finally {
      await server.close();
    }
  });
});
