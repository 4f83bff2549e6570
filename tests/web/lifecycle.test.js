// The page's life on a phone, in Debian's headless Chromium: the coins of a
// round outlive every way the page can end, a round hidden and shown again
// counts its coins once, the pause screen keeps the display's pace, the
// browser is asked to keep the storage, and a second tab shows the player's
// progress without keeping anything.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.js';

let server;
before(async () => { server = await h.serve(); });
after(async () => { await server?.close(); });

// The autopilot's round in the first arena, on the player's own progress:
// it picks up its first coin within a few seconds.
const round = () => server.url + '?autopilot=1&keep=1&scene=1&seed=1';

const store = async (page) => (await h.dump(page)).store;

async function coinsPicked(page, more = 0) {
  const d = await h.until(page, () => Module.slowmoStateDump(), (s) => s && s.player && s.player.coin > more,
    { timeout: 40000, what: `the round to hold more than ${more} coins` });
  return d.player.coin;
}

// Another tab in front: the game's tab is hidden, as a phone's app switcher
// leaves it. Its frames stop, so the coins it holds stay as read here.
async function background(browser, page) {
  const syncs = await page.evaluate(() => Module.slowmoSyncs);
  const other = await browser.newPage();
  await other.bringToFront();
  await h.until(page, () => document.visibilityState, (v) => v === 'hidden', { what: 'the tab hidden' });
  const coins = (await h.dump(page)).player.coin;
  // The write to IndexedDB began within the event; a phone ends the tab later.
  await h.until(page, () => Module.slowmoSyncs, (n) => n > syncs, { timeout: 3000, what: 'the sync on hiding' });
  return { other, coins };
}

// The coins the round held as the page went, read in a pagehide listener
// that runs after the game's own and kept in localStorage for the next visit.
function noteCoinsAtExit(page) {
  return page.evaluate(() => addEventListener('pagehide', () => {
    localStorage.setItem('coinsAtExit', String(Module.slowmoStateDump().player.coin));
  }));
}
const coinsAtExit = (page) => page.evaluate(() => Number(localStorage.getItem('coinsAtExit')));

async function crash(page) {
  const crashed = new Promise((resolve) => page.once('error', resolve));
  const cdp = await page.createCDPSession();
  cdp.send('Page.crash').catch(() => {});  // never answered: the page is gone
  await crashed;
}

async function stop(browser, signal) {
  const chromium = browser.process();
  const gone = new Promise((resolve) => chromium.once('exit', resolve));
  chromium.kill(signal);
  await gone;
  await browser.close();
}

// Each way ends the round's page and returns the tab of the next visit.
// `seen` is the coins known to have been held when the page went.
const ways = [
  {
    name: 'a reload',
    async end({ page }) {
      await noteCoinsAtExit(page);
      await page.evaluate(() => history.replaceState(null, '', '/'));
      await page.reload({ waitUntil: 'load' });
      await h.running(page);
      return { next: page, seen: await coinsAtExit(page) };
    },
  },
  {
    name: 'the tab closed',
    async end({ browser, page }) {
      await noteCoinsAtExit(page);
      await page.close();
      const next = await h.open(browser, server.url);
      return { next, seen: await coinsAtExit(next) };
    },
  },
  {
    name: 'a tab in the background, then crashed',
    async end({ browser, page }) {
      const { other, coins } = await background(browser, page);
      await crash(page);
      await other.goto(server.url, { waitUntil: 'load' });
      await h.running(other);
      return { next: other, seen: coins };
    },
  },
  {
    name: 'a tab in the background, then closed by the browser',
    async end({ browser, page }) {
      const { targetInfo } = await (await page.createCDPSession()).send('Target.getTargetInfo');
      const { other, coins } = await background(browser, page);
      await (await browser.target().createCDPSession()).send('Target.closeTarget', { targetId: targetInfo.targetId });
      await other.goto(server.url, { waitUntil: 'load' });
      await h.running(other);
      return { next: other, seen: coins };
    },
  },
  {
    // SIGINT is the browser's own quit, as its menu's: the tabs are closed
    // with their pagehide. (The browser's close through CDP fires none.)
    name: 'the browser quit and started again',
    async end({ browser, page, restart }) {
      await noteCoinsAtExit(page);
      await stop(browser, 'SIGINT');
      const next = await h.open(await restart(), server.url);
      return { next, seen: await coinsAtExit(next) };
    },
  },
  {
    name: 'a tab in the background, then the browser killed',
    async end({ browser, page, restart }) {
      const { coins } = await background(browser, page);
      await stop(browser, 'SIGKILL');
      const next = await h.open(await restart(), server.url);
      return { next, seen: coins };
    },
  },
];

describe('the page going away', () => {
  for (const way of ways) {
    test(`the coins a round picked up are in the store after ${way.name}`, async () => {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'slowmo-web-kept-'));
      let browser = await h.launch({ profile });
      const restart = async () => (browser = await h.launch({ profile }));
      try {
        const page = await h.open(browser, round());
        const picked = await coinsPicked(page);
        assert.equal((await store(page)).Coin ?? 0, 0, 'the round holds its coins until it ends');
        const { next, seen } = await way.end({ browser, page, restart });
        assert.ok(seen >= picked, `the coins held as the page went (${seen}) include those seen (${picked})`);
        assert.equal(await next.evaluate(() => Module.slowmoWriter), true, 'the next visit keeps the progress');
        assert.equal((await store(next)).Coin, seen, 'the coins on the next visit');
        assert.equal((await h.dump(next)).scene, 0, 'the next visit starts in the menu');
      } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    });
  }

  // A beforeunload may unload nothing (a mailto: link), a pagehide may put
  // the page in the back-forward cache and a freeze may thaw: each stores
  // the coins held and ends nothing.
  test('beforeunload, pagehide and freeze store the round\'s coins and the round goes on', async () => {
    const browser = await h.launch();
    try {
      const page = await h.open(browser, round());
      for (const [target, type] of [['document', 'freeze'], ['window', 'pagehide'], ['window', 'beforeunload']]) {
        const stored = (await store(page)).Coin ?? 0;
        await coinsPicked(page, stored);
        const after = await page.evaluate((target, type) => {
          const event = type === 'pagehide' ? new PageTransitionEvent(type, { persisted: true }) : new Event(type);
          (target === 'document' ? document : window).dispatchEvent(event);
          const d = Module.slowmoStateDump();
          return { held: d.player.coin, stored: d.store.Coin, frames: d.frames, scene: d.scene };
        }, target, type);
        assert.equal(after.stored, after.held, `${type}: the coins held are stored`);
        const later = await h.until(page, () => Module.slowmoStateDump(), (d) => d.frames > after.frames + 10,
          { what: `the frames after ${type}` });
        assert.equal(later.scene, after.scene, `${type}: the round goes on`);
        assert.equal(later.player.state, 'alive');
      }
    } finally {
      await browser.close();
    }
  });

  test('a round hidden and shown again goes on where it was and stores each coin once at its end', async () => {
    const browser = await h.launch();
    try {
      const page = await h.open(browser, round());
      await coinsPicked(page);
      const { other, coins: banked } = await background(browser, page);
      assert.equal((await store(page)).Coin, banked, 'the coins held are stored on hiding');
      await other.close();
      await page.bringToFront();

      // Back in front the overlay waits for the player; the round was not ended.
      const fingers = await h.Fingers.of(page);
      await h.tapButton(page, fingers, 'Resume');
      const more = await coinsPicked(page, banked);
      const { player } = await h.dump(page);
      assert.equal(player.state, 'alive', 'the round goes on');

      // The autopilot's round takes no taps but the overlay's: Escape pauses.
      await page.keyboard.press('Escape');
      await h.until(page, () => Module.slowmoScreen().buttons.some((b) => b.operation === 'Menu'), (x) => x,
        { what: 'the pause overlay' });
      const held = (await h.dump(page)).player.coin;
      assert.ok(held >= more);
      await h.tapButton(page, fingers, 'Menu');
      await h.until(page, () => Module.slowmoStateDump().scene, (s) => s === 0, { what: 'the menu' });
      assert.equal((await store(page)).Coin, held, `the round's end stores ${held}, not ${banked} more`);
      await page.reload({ waitUntil: 'load' });
      await h.running(page);
      assert.equal((await store(page)).Coin, held, 'and so after a reload');
    } finally {
      await browser.close();
    }
  });
});

describe('the pause screen', () => {
  test('draws at the display\'s pace without waiting in its frames, and Resume acts at the next frame', async () => {
    const browser = await h.launch();
    try {
      const page = await h.open(browser, server.url + '?seed=5');
      const fingers = await h.Fingers.of(page);
      await h.tapButton(page, fingers, 'Play');
      await h.until(page, () => Module.slowmoStateDump(), (s) => s && s.player && s.player.state === 'alive',
        { what: 'an arena' });
      await h.tapButton(page, fingers, 'Pause');
      await h.until(page, () => Module.slowmoScreen().buttons.some((b) => b.operation === 'Resume'), (x) => x,
        { what: 'the pause overlay' });

      const gameFrames = (await h.dump(page)).frames;
      const pageFps = await page.evaluate(() => new Promise((resolve) => {
        let n = 0;
        const t0 = performance.now();
        const tick = (t) => (++n < 60 ? requestAnimationFrame(tick) : resolve(1000 * n / (t - t0)));
        requestAnimationFrame(tick);
      }));
      await page.evaluate(() => Module.slowmoResetFrameStats());
      await h.sleep(1000);
      const paused = await page.evaluate(() => Module.slowmoFrameStats());
      assert.equal((await h.dump(page)).frames, gameFrames, 'the game stands still');

      // Counted from the touch's release, which presses the button.
      await page.evaluate(() => {
        window.resumed = new Promise((resolve) => {
          const canvas = document.getElementById('canvas');
          canvas.addEventListener('touchend', () => {
            const from = Module.slowmoFrameStats().frames;
            const gameFrom = Module.slowmoStateDump().frames;
            const check = () => {
              if (Module.slowmoStateDump().frames > gameFrom) resolve(Module.slowmoFrameStats().frames - from);
              else requestAnimationFrame(check);
            };
            requestAnimationFrame(check);
          }, { once: true });
        });
      });
      await h.tapButton(page, fingers, 'Resume');
      const framesToResume = await page.evaluate(() => window.resumed);
      console.log(`pause screen: ${paused.frames} frames in 1 s (${pageFps.toFixed(1)} animation frames per second),` +
        ` ${paused.p50Ms} ms of the main thread per frame (median); Resume acted ${framesToResume} frame(s) after the tap`);
      // Waiting for events in the frame took 100 ms of every frame.
      assert.ok(paused.p50Ms < 50, `a paused frame takes ${paused.p50Ms} ms of the main thread`);
      assert.ok(paused.frames >= 20, `${paused.frames} paused frames drawn in a second`);
      assert.ok(framesToResume <= 2, `Resume acted ${framesToResume} frames after the tap`);
    } finally {
      await browser.close();
    }
  });
});

describe('the storage', () => {
  const firsts = [
    {
      name: 'the first purchase',
      async act(page, fingers) {
        await h.tapButton(page, fingers, 'Shop');
        await h.tapButton(page, fingers, 'PowerupsTab');
        await h.tapButton(page, fingers, 'ShopItem', 10);
      },
    },
    { name: 'the first round', act: (page, fingers) => h.tapButton(page, fingers, 'Play') },
  ];
  for (const first of firsts) {
    test(`the browser is asked to keep the storage after ${first.name}, and its answer is reported`, async () => {
      const browser = await h.launch();
      try {
        const page = await h.open(browser, server.url);
        await h.sleep(300);
        assert.equal(await page.evaluate(() => Module.slowmoStorage.asked), false, 'nothing to keep on a first visit');
        await first.act(page, await h.Fingers.of(page));
        const storage = await h.until(page, () => Module.slowmoStorage, (s) => s.persisted !== null,
          { what: 'the browser\'s answer' });
        assert.equal(storage.asked, true);
        assert.equal(storage.persisted, await page.evaluate(() => navigator.storage.persisted()),
          'the answer reported is the browser\'s');
        console.log(`storage kept on request after ${first.name}: ${storage.persisted}`);
      } finally {
        await browser.close();
      }
    });
  }
});

describe('a second tab', () => {
  test('shows the player\'s coins and purchases with its note, and keeps nothing', async () => {
    const browser = await h.launch();
    try {
      // Coins from a round, then a purchase, in the tab that keeps the progress.
      const played = await h.open(browser, round());
      await coinsPicked(played);
      await played.close();
      const first = await h.open(browser, server.url);
      const coins = (await store(first)).Coin;
      assert.ok(coins > 0);
      const fingers = await h.Fingers.of(first);
      await h.tapButton(first, fingers, 'Shop');
      await h.tapButton(first, fingers, 'PowerupsTab');
      await h.tapButton(first, fingers, 'ShopItem', 10);
      await h.until(first, () => Module.slowmoStateDump().store.doubleJump, (v) => v === 1, { what: 'the purchase' });

      const second = await h.open(browser, server.url);
      assert.equal(await second.evaluate(() => Module.slowmoWriter), false);
      assert.match(await second.$eval('#note', (n) => n.textContent), /open in another tab/);
      const shown = await store(second);
      assert.equal(shown.Coin, coins, 'the coins');
      assert.equal(shown.doubleJump, 1, 'the purchase');
      assert.ok((await h.onScreen(second)).labels.includes(String(coins)), 'the menu shows the coins');
      const other = await h.Fingers.of(second);
      await h.tapButton(second, other, 'Shop');
      await h.tapButton(second, other, 'PowerupsTab');
      assert.equal(await h.button(second, 'ShopItem', 10), undefined, 'the double jump shows as chosen');
      // What it buys stays in the tab.
      await h.tapButton(second, other, 'ShopItem', 12);
      await h.until(second, () => Module.slowmoStateDump().store.regen, (v) => v === 1, { what: 'the choice' });
      await second.close();
      await first.close();

      const third = await h.open(browser, server.url);
      const kept = await store(third);
      assert.equal(kept.Coin, coins);
      assert.equal(kept.doubleJump, 1);
      assert.equal(kept.regen, 0, 'the second tab kept nothing');
    } finally {
      await browser.close();
    }
  });
});
