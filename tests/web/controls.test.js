// The controls under a phone player's thumbs, in headless Chromium with
// touch: sticks that float to the thumb, tap targets of a finger's size and
// a game that keeps clear of a notch and rounded corners.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import * as h from './harness.js';

let server;
before(async () => { server = await h.serve(); });
after(async () => { await server?.close(); });

async function withBrowser(run) {
  const browser = await h.launch();
  try { await run(browser); } finally { await browser.close(); }
}

const box = (u) => ({ left: u.x - u.width / 2, right: u.x + u.width / 2, top: u.y - u.height / 2, bottom: u.y + u.height / 2 });
// Page pixels between two boxes (below 0 when they overlap).
const gap = (a, b) => {
  const p = box(a), q = box(b);
  return Math.max(p.left - q.right, q.left - p.right, p.top - q.bottom, q.top - p.bottom);
};

async function startArena(page, fingers) {
  await h.tapButton(page, fingers, 'Play');
  await h.until(page, () => Module.slowmoStateDump(), (s) => s && s.player && s.player.state === 'alive',
    { what: 'an arena' });
  await h.sleep(300);  // the player lands
}

const stick = async (page, name) => (await h.onScreen(page)).sticks.find((s) => s.path.endsWith(name));

// Every button a tap reaches on the screen shown now is at least 44 x 44
// page pixels, with at least 8 between any two. The see-through shields
// that keep taps off what lies under a panel are left out.
async function fingerSized(page, where) {
  const { width, height } = page.viewport();
  const targets = (await h.onScreen(page)).buttons.filter((b) => b.width < width && b.height < height);
  assert.ok(targets.length > 0, `${where}: buttons to tap`);
  for (const b of targets)
    assert.ok(b.width >= 44 && b.height >= 44, `${where}: ${b.path} is ${b.width.toFixed(1)} x ${b.height.toFixed(1)} px`);
  for (const [i, a] of targets.entries())
    for (const b of targets.slice(i + 1))
      assert.ok(gap(a, b) >= 8, `${where}: ${a.path} and ${b.path} are ${gap(a, b).toFixed(1)} px apart`);
  return targets;
}

describe('the controls on a phone', () => {
  test('floating sticks: chosen on the settings screen, a stick comes to the thumb and goes back when it lifts', () => withBrowser(async (browser) => {
    const page = await h.open(browser, server.url + '?seed=3');
    const fingers = await h.Fingers.of(page);
    await h.tapButton(page, fingers, 'Open');
    const layout = await h.tapButton(page, fingers, 'StickLayout');
    assert.equal(layout.caption, 'FIXED', 'fixed is the default');
    await h.until(page, () => Module.slowmoScreen().buttons.find((b) => b.operation === 'StickLayout').caption,
      (c) => c === 'FLOATING', { what: 'the switch to floating' });
    const saved = await page.evaluate(() => JSON.parse(Module.FS.readFile('/persistent/settings.json', { encoding: 'utf8' })));
    assert.equal(saved.floatingSticks, true, 'kept in the settings file');
    await h.tapButton(page, fingers, 'Close');

    await startArena(page, fingers);
    const home = await stick(page, 'JoyStick1');
    // Well off the stick, high in the left half.
    const at = { x: home.x + 2.5 * home.radius, y: home.y - 1.5 * home.radius };
    assert.ok(at.x < page.viewport().width / 2 && Math.hypot(at.x - home.x, at.y - home.y) > home.width / 2);
    const [x0] = (await h.dump(page)).player.position;
    await fingers.send('touchStart', [{ id: 1, ...at }]);
    const moved = await h.until(page, () => Module.slowmoScreen().sticks.find((s) => s.path.endsWith('JoyStick1')),
      (s) => Math.abs(s.x - at.x) < 1 && Math.abs(s.y - at.y) < 1, { what: 'the stick under the thumb', timeout: 3000 });
    assert.ok(moved);
    for (let k = 0.3; k <= 0.9; k += 0.3) {
      await fingers.send('touchMove', [{ id: 1, x: at.x + k * home.radius, y: at.y }]);
      await h.sleep(200);
    }
    await h.sleep(300);
    const [x1] = (await h.dump(page)).player.position;
    assert.ok(x1 > x0 + 1, `the player ran right from where the thumb landed: x from ${x0} to ${x1}`);
    await fingers.send('touchEnd', []);
    await h.until(page, () => Module.slowmoScreen().sticks.find((s) => s.path.endsWith('JoyStick1')),
      (s) => Math.abs(s.x - home.x) < 1 && Math.abs(s.y - home.y) < 1, { what: 'the stick back home', timeout: 3000 });
    assert.deepEqual(page.log.filter((l) => l.startsWith('page error')), []);
  }));

  test('tap targets are at least 44 x 44 px and 8 px apart on every screen', () => withBrowser(async (browser) => {
    const page = await h.open(browser, server.url);
    const fingers = await h.Fingers.of(page);
    await fingerSized(page, 'the main menu');
    const visit = async (where, operation, argument, back = 'Back') => {
      await h.tapButton(page, fingers, operation, argument);
      await h.sleep(100);
      await fingerSized(page, where);
      if (back) await h.tapButton(page, fingers, back);
    };
    await visit('the shop', 'Shop', undefined, null);
    for (const tab of ['BulletsTab', 'PowerupsTab', 'SkinsTab', 'GunsTab'])
      await visit(`the shop's ${tab}`, tab, undefined, null);
    await h.tapButton(page, fingers, 'Back');
    await visit('how to play', 'HowToPlay');
    await visit('feedback', 'Bug');
    await visit('the leaderboard', 'ShowLeaderboard', undefined, 'Close');
    await h.tapButton(page, fingers, 'Open');
    const settings = await fingerSized(page, 'settings');
    for (const operation of ['MasterVolume', 'JoystickSize', 'StickLayout', 'Close'])
      assert.ok(settings.some((b) => b.operation === operation), `the settings screen has ${operation}`);
    await h.tapButton(page, fingers, 'Close');
    await startArena(page, fingers);
    const hud = await fingerSized(page, 'the arena');
    for (const operation of ['Pause', 'Mute'])
      assert.ok(hud.some((b) => b.operation === operation), `the HUD has ${operation}`);
    await visit('the pause screen', 'Pause', undefined, null);
  }));

  test('with a notch and rounded corners the game keeps inside the safe area', () => withBrowser(async (browser) => {
    const page = await browser.newPage();
    page.log = [];
    const cdp = await page.createCDPSession();
    const insets = { left: 47, right: 47, top: 12, bottom: 21 };
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await page.setViewport(h.phone);
    await page.goto(server.url, { waitUntil: 'load', timeout: 120000 });
    await h.running(page);
    assert.match(await page.$eval('meta[name=viewport]', (m) => m.content), /viewport-fit=cover/);
    const { width, height } = h.phone;
    const safe = { left: insets.left, top: insets.top, right: width - insets.right, bottom: height - insets.bottom };
    const inside = (r, what) => {
      for (const side of ['left', 'top']) assert.ok(r[side] >= safe[side] - 0.5, `${what}: ${side} ${r[side]}`);
      for (const side of ['right', 'bottom']) assert.ok(r[side] <= safe[side] + 0.5, `${what}: ${side} ${r[side]}`);
    };
    inside(await page.$eval('#canvas', (c) => c.getBoundingClientRect().toJSON()), 'the canvas');
    const onScreen = async (where) => {
      const s = await h.onScreen(page);
      for (const u of [...s.buttons.filter((b) => b.width < width), ...s.sticks, ...s.fields]) inside(box(u), `${where}: ${u.path}`);
      return s;
    };
    await onScreen('the menu');
    const fingers = await h.Fingers.of(page);
    await startArena(page, fingers);
    const hud = await onScreen('the arena');
    assert.ok(hud.buttons.some((b) => b.operation === 'Pause') && hud.sticks.length === 2);
    // Taps still land where the buttons show.
    await h.tapButton(page, fingers, 'Pause');
    await h.until(page, () => Module.slowmoScreen().buttons.some((b) => b.operation === 'Resume'), (x) => x,
      { what: 'the pause screen' });
    await h.shoot(page, 'arena-safe-area.png', h.shotFolders());
  }));
});
