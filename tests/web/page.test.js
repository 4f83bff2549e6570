// The browser build in Debian's headless Chromium, on a phone's screen with
// touch: the page is served from build/web/site by the test itself, each
// test on a fresh browser profile, and read through the page's test hooks
// (Module.slowmoStateDump(), Module.slowmoScreen(), Module.slowmoLastMailto).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.js';

let server;
before(async () => { server = await h.serve(); });
after(async () => { await server?.close(); });

// Each test gets a browser of its own, closed even when the test fails.
async function withBrowser(run) {
  const browser = await h.launch();
  try { await run(browser); } finally { await browser.close(); }
}

const store = async (page) => (await h.dump(page)).store;
const labels = async (page) => (await h.onScreen(page)).labels;

// Samples the state dump while `hold` runs.
async function watch(page, hold) {
  const seen = [];
  let on = true;
  const sampler = (async () => {
    while (on) { seen.push(await h.dump(page)); await h.sleep(25); }
  })();
  await hold();
  on = false;
  await sampler;
  return seen;
}

// Two fingers held on the sticks for `ms`, each moved from the stick's centre
// by a fraction of its radius (`left`, `right`: [x, y] with y down; null for
// no finger there).
async function hold(fingers, sticks, ms, left, right) {
  const points = (k) => [[left, sticks.left, 1], [right, sticks.right, 2]].filter(([v]) => v)
    .map(([v, s, id]) => ({ id, x: s.x + k * v[0] * s.radius, y: s.y + k * v[1] * s.radius }));
  await fingers.send('touchStart', points(0));
  const end = Date.now() + ms;
  for (let k = 0.25; Date.now() < end; k = Math.min(1, k + 0.25)) {
    await fingers.send('touchMove', points(k));
    await h.sleep(30);
  }
  await fingers.send('touchEnd', []);
}

async function startArena(page, fingers) {
  await h.tapButton(page, fingers, 'Play');
  const d = await h.until(page, () => Module.slowmoStateDump(), (s) => s && s.player && s.player.state === 'alive',
    { what: 'an arena' });
  const screen = await h.onScreen(page);
  const left = screen.sticks.find((s) => s.path.endsWith('JoyStick1'));
  const right = screen.sticks.find((s) => s.path.endsWith('JoyStick2'));
  assert.ok(left && right, 'both sticks show in the arena: ' + JSON.stringify(screen.sticks));
  return { dump: d, sticks: { left, right } };
}

// Whether the advert's overlay covers the screen (its close control shows).
const advertShown = () => Module.slowmoScreen().buttons.some((b) => b.path.startsWith('Advertisement/'));

// The rewarded advert of the menu, closed at once (no reward) or after its countdown.
async function watchAdvert(page, fingers, { toTheEnd }) {
  for (let tries = 0; ; ++tries) {
    await h.tapButton(page, fingers, 'EarnCoin');
    const shown = await h.until(page, advertShown, (x) => x,
      { timeout: 1500, what: 'the advert' }).catch(() => false);
    if (shown) break;
    assert.ok(tries < 5, 'the rewarded advert never showed');
  }
  if (toTheEnd) {
    await h.until(page, () => Module.slowmoScreen().labels, (l) => l.includes('REWARD GRANTED'),
      { timeout: 10000, what: 'the advert\'s countdown' });
  } else {
    assert.ok((await labels(page)).some((l) => /^REWARD IN \d+$/.test(l)), 'the countdown shows');
  }
  await h.tapButton(page, fingers, 'Close');
  await h.until(page, advertShown, (x) => !x,
    { timeout: 3000, what: 'the advert to close' });
}

describe('the page on a phone', () => {
  test('the menu shows, a tap on Play starts an arena, two thumbs move the player and fire', () => withBrowser(async (browser) => {
    const page = await h.open(browser, server.url + '?seed=7');
    const menu = await h.dump(page);
    assert.equal(menu.scene, 0);
    const screen = await h.onScreen(page);
    for (const operation of ['Play', 'Shop', 'Bug', 'EarnCoin'])
      assert.ok(screen.buttons.some((b) => b.operation === operation), `the menu has ${operation}`);
    assert.ok(screen.labels.includes('HIGHSCORE : 0'), JSON.stringify(screen.labels));
    const shots = h.shotFolders();
    await h.shoot(page, 'menu.png', shots);

    const fingers = await h.Fingers.of(page);
    const { dump: start, sticks } = await startArena(page, fingers);
    assert.ok(start.scene >= 1 && start.scene <= 3, 'an arena: scene ' + start.scene);
    await h.sleep(300);  // the player lands
    const [x0, y0] = (await h.dump(page)).player.position;
    const bullets0 = (await h.dump(page)).untaggedObjects;

    // Both at once: the left thumb up (a jump), the right one left past
    // half-way (fire: each shot pushes the player away from its aim).
    const both = await watch(page, () => hold(fingers, sticks, 1300, [0, -0.9], [-0.9, 0]));
    const top = Math.max(...both.map((d) => d.player.position[1]));
    const last = both.at(-1);
    assert.ok(top > y0 + 0.5, `the left thumb made the player jump: from y ${y0} to at most ${top}`);
    assert.ok(last.player.position[0] > x0 + 0.3,
      `the right thumb fired (knockback): x from ${x0} to ${last.player.position[0]}`);
    assert.ok(Math.max(...both.map((d) => d.untaggedObjects)) >= bullets0 + 2, 'bullets fly');
    await h.shoot(page, 'arena.png', shots);

    // The left thumb alone, to the right: the player runs.
    await h.sleep(600);
    const [x1] = (await h.dump(page)).player.position;
    await hold(fingers, sticks, 700, [0.9, 0], null);
    const [x2] = (await h.dump(page)).player.position;
    assert.ok(x2 > x1 + 1, `the player ran right: x from ${x1} to ${x2}`);
    assert.deepEqual(page.log.filter((l) => l.startsWith('page error')), []);
  }));

  test('on a screen of 3 device pixels per page pixel the canvas draws at full resolution and taps land', () => withBrowser(async (browser) => {
    const page = await h.open(browser, server.url, { viewport: { ...h.phone, deviceScaleFactor: 3 } });
    const canvas = await page.evaluate(() => ({ width: canvas.width, height: canvas.height,
      css: [canvas.clientWidth, canvas.clientHeight] }));
    assert.deepEqual([canvas.width, canvas.height], canvas.css.map((x) => x * 3), JSON.stringify(canvas));
    await h.shoot(page, 'menu-dpr3.png', h.shotFolders());
    const fingers = await h.Fingers.of(page);
    await h.tapButton(page, fingers, 'Shop');
    await h.tapButton(page, fingers, 'Back');
    await h.tapButton(page, fingers, 'Play');
    await h.until(page, () => Module.slowmoStateDump(), (s) => s && s.player && s.player.state === 'alive',
      { what: 'an arena after taps on a dense screen' });
  }));

  test('a purchase and earned coins survive a reload, and a round left by closing the tab keeps them', () => withBrowser(async (browser) => {
    let page = await h.open(browser, server.url);
    let fingers = await h.Fingers.of(page);

    // The advert screens: closed at once it pays nothing; watched, 10 coins.
    await watchAdvert(page, fingers, { toTheEnd: false });
    assert.equal((await store(page)).Coin ?? 0, 0, 'an advert closed early pays nothing');
    await watchAdvert(page, fingers, { toTheEnd: true });
    await h.until(page, () => Module.slowmoStateDump().store.Coin, (c) => c === 10, { what: 'the reward' });

    // A power-up from the shop (paid with starting health, not coins),
    // taken back and bought again, each time reloaded at once.
    for (const chosen of [1, 0, 1]) {
      await h.tapButton(page, fingers, 'Shop');
      await h.tapButton(page, fingers, 'PowerupsTab');
      await h.tapButton(page, fingers, 'ShopItem', chosen ? 10 : 11);
      await h.until(page, () => Module.slowmoStateDump().store.doubleJump, (v) => v === chosen,
        { what: 'the double jump ' + (chosen ? 'bought' : 'given back') });
      await page.reload({ waitUntil: 'load' });
      await h.running(page);
      fingers = await h.Fingers.of(page);
      const kept = await store(page);
      assert.equal(kept.doubleJump, chosen, 'the purchase after a reload');
      assert.equal(kept.shop, chosen ? 20 : 0);
      assert.equal(kept.Coin, 10, 'coins after a reload');
    }
    await h.tapButton(page, fingers, 'Shop');
    await h.tapButton(page, fingers, 'PowerupsTab');
    assert.equal(await h.button(page, 'ShopItem', 10), undefined, 'the double jump shows as chosen');
    await h.tapButton(page, fingers, 'Back');

    // Coins earned just before a round, then the tab closed mid-round.
    await watchAdvert(page, fingers, { toTheEnd: true });
    await h.until(page, () => Module.slowmoStateDump().store.Coin, (c) => c === 20, { what: 'the second reward' });
    const deaths = (await store(page)).DeathCount ?? 0;
    await startArena(page, fingers);
    await page.close({ runBeforeUnload: true });

    page = await h.open(browser, server.url);
    const kept = await store(page);
    assert.equal(kept.Coin, 20, 'coins after the tab was closed mid-round');
    assert.equal(kept.doubleJump, 1);
    assert.equal(kept.DeathCount, deaths + 1, 'the round\'s start was kept too');
  }));

  test('feedback is typed in the page\'s text box over the field; Send opens a mailto: link and the game goes on', () => withBrowser(async (browser) => {
    let page = await h.open(browser, server.url);
    let fingers = await h.Fingers.of(page);
    // The anchors the page clicks are noted, and still followed.
    const noteLinks = () => page.evaluate(() => {
      window.opened = [];
      const click = HTMLAnchorElement.prototype.click;
      HTMLAnchorElement.prototype.click = function () { window.opened.push([this.href, this.target]); click.call(this); };
    });
    const typing = () => page.evaluate(() => {
      const t = document.getElementById('typing'), r = t.getBoundingClientRect();
      return { focused: document.activeElement === t, shown: getComputedStyle(t).display !== 'none',
        x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width, height: r.height };
    });
    const send = async (text) => {
      await h.tapButton(page, fingers, 'Bug');
      const field = (await h.until(page, () => Module.slowmoScreen().fields, (f) => f.length > 0,
        { what: 'the message field' }))[0];
      await fingers.tap(field.x, field.y);
      // The phone's keyboard types into a real text box laid over the drawn field.
      const box = await h.until(page, () => document.activeElement?.id, (id) => id === 'typing',
        { what: 'the text box focused' }).then(typing);
      assert.ok(box.shown);
      for (const k of ['x', 'y', 'width', 'height']) assert.ok(Math.abs(box[k] - field[k]) < 1, `${k}: ${JSON.stringify([box, field])}`);
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyA');
      await page.keyboard.up('Control');
      await page.keyboard.press('Backspace');
      await page.keyboard.type(text, { delay: 5 });
      await h.until(page, () => Module.slowmoScreen().fields[0].text, (t) => t === text, { what: 'the typed message' });
      await h.tapButton(page, fingers, 'SendMail');
    };
    const setRecipient = async (recipient) => {
      const syncs = await page.evaluate(() => Module.slowmoSyncs);
      await page.evaluate((to) => {
        const file = '/persistent/settings.json';
        const settings = JSON.parse(Module.FS.readFile(file, { encoding: 'utf8' }));
        settings.mailRecipient = to;
        Module.FS.writeFile(file, JSON.stringify(settings));
        Module.slowmoFlush();
      }, recipient);
      await h.until(page, () => Module.slowmoSyncs, (n) => n > syncs, { what: 'the settings saved' });
      await page.reload({ waitUntil: 'load' });
      await h.running(page);
      fingers = await h.Fingers.of(page);
    };
    const framesGoOn = async (what) => {
      const before = await page.evaluate(() => Module.slowmoFrameStats().frames);
      await h.until(page, () => Module.slowmoFrameStats().frames, (n) => n >= before + 20, { what, timeout: 5000 });
    };

    // What autocorrect or a paste does: the box's whole text changes at once.
    await h.tapButton(page, fingers, 'Bug');
    const field = (await h.until(page, () => Module.slowmoScreen().fields, (f) => f.length > 0))[0];
    await fingers.tap(field.x, field.y);
    await h.until(page, () => document.activeElement?.id, (id) => id === 'typing', { what: 'the text box focused' });
    await page.keyboard.type('teh gmae', { delay: 5 });
    await page.evaluate(() => {
      const t = document.getElementById('typing');
      t.value = 'the game ✓ pasted';
      t.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste' }));
    });
    await h.until(page, () => Module.slowmoScreen().fields[0].text, (t) => t === 'the game ✓ pasted', { what: 'the corrected text' });
    // Escape hands the keys back to the game; the next one leaves the screen.
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await h.until(page, () => Module.slowmoScreen().fields.length, (n) => n === 0, { what: 'the feedback screen left' });
    await h.until(page, typing, (b) => !b.shown && !b.focused, { what: 'the text box gone with the field' });

    // The build's own recipient; the link opens in a frame of its own and
    // the game goes on drawing.
    await noteLinks();
    await send('Loud & clear?\nYes');
    await h.until(page, () => Module.slowmoScreen().labels, (l) => l.includes('Thank  you  for  feedback.'),
      { what: 'the thanks' });
    const body = 'subject=Feedback&body=Loud%20%26%20clear%3F%0D%0AYes';
    assert.equal(await page.evaluate(() => Module.slowmoLastMailto), 'mailto:feedback@slowmo-arena.com?' + body);
    assert.deepEqual(await page.evaluate(() => window.opened), [['mailto:feedback@slowmo-arena.com?' + body, 'mail-frame']]);
    await framesGoOn('frames after Send');
    // A beforeunload that no unload follows (a mail link followed elsewhere) ends nothing either.
    await page.evaluate(() => dispatchEvent(new Event('beforeunload')));
    await framesGoOn('frames after a beforeunload without an unload');
    await h.tapButton(page, fingers, 'Back');

    // A recipient in the settings file that is no address: it says so, and no link opens.
    await setRecipient('not an address');
    await send('Hi');
    await h.until(page, () => Module.slowmoScreen().labels,
      (l) => l.includes('There is an error. We will fix it as soon as possible!'), { what: 'the error' });
    assert.equal(await page.evaluate(() => Module.slowmoLastMailto), undefined);

    // The recipient from the settings file, as a player would set it, wins over the build's.
    await setRecipient('feedback@example.org');
    await noteLinks();
    await send('Loud & clear?\nYes');
    await h.until(page, () => Module.slowmoScreen().labels, (l) => l.includes('Thank  you  for  feedback.'),
      { what: 'the thanks' });
    const link = 'mailto:feedback@example.org?' + body;
    assert.equal(await page.evaluate(() => Module.slowmoLastMailto), link);
    assert.deepEqual(await page.evaluate(() => window.opened), [[link, 'mail-frame']]);
  }));

  test('a second tab is refused and leaves the store whole', () => withBrowser(async (browser) => {
    const first = await h.open(browser, server.url);
    const fingers = await h.Fingers.of(first);
    await h.tapButton(first, fingers, 'Shop');
    await h.tapButton(first, fingers, 'PowerupsTab');
    await h.tapButton(first, fingers, 'ShopItem', 10);
    await h.until(first, () => Module.slowmoStateDump().store.doubleJump, (v) => v === 1, { what: 'the purchase' });

    const second = await h.open(browser, server.url);
    assert.equal(await second.evaluate(() => Module.slowmoWriter), false);
    const note = await second.$eval('#note', (n) => ({ text: n.textContent, shown: getComputedStyle(n).display }));
    assert.match(note.text, /open in another tab/);
    assert.equal(note.shown, 'block');
    // It plays on a copy of its own: what it buys goes nowhere.
    const other = await h.Fingers.of(second);
    await h.tapButton(second, other, 'Shop');
    await h.tapButton(second, other, 'PowerupsTab');
    await h.tapButton(second, other, 'ShopItem', 12);
    await h.until(second, () => Module.slowmoStateDump().store.regen, (v) => v === 1, { what: 'the second tab\'s choice' });
    await second.close({ runBeforeUnload: true });
    await first.close({ runBeforeUnload: true });

    const third = await h.open(browser, server.url);
    assert.equal(await third.evaluate(() => Module.slowmoWriter), true, 'the lock is free again');
    const kept = await store(third);
    assert.equal(kept.doubleJump, 1);
    assert.equal(kept.regen, 0, 'the refused tab wrote nothing');
    assert.equal(kept.shop, 20);
  }));

  test('after the first visit the page starts without the network', () => withBrowser(async (browser) => {
    const page = await h.open(browser, server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await h.until(page, () => !!navigator.serviceWorker.controller || 'reloading', (x) => x === true, {
      what: 'the service worker in charge', timeout: 10000,
    });
    server.offline = true;
    try {
      const before = server.requests.length;
      const again = await h.open(browser, server.url);
      assert.equal((await h.dump(again)).scene, 0);
      assert.equal(server.requests.length, before, 'nothing came from the server');
    } finally {
      server.offline = false;
    }
  }));
});
