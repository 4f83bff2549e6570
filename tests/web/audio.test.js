// The game's sound in the browser: played from an AudioWorklet where the
// browser has one (the mix handed over a buffer at a time), else from the
// ScriptProcessorNode the browser's SDL audio asks for.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import * as h from './harness.js';

let server;
before(async () => { server = await h.serve(); });
after(async () => { await server?.close(); });

const deprecated = (log) => log.some((l) => /ScriptProcessorNode is deprecated/.test(l));

for (const { browserHas, plays } of [
  { browserHas: 'an AudioWorklet', plays: 'worklet' },
  { browserHas: 'no AudioWorklet', plays: 'script-processor' },
]) {
  test(`a browser with ${browserHas} plays the sound through the ${plays}`, async () => {
    const browser = await h.launch();
    try {
      const page = await browser.newPage();
      page.log = [];
      page.on('console', (m) => page.log.push(m.text()));
      page.on('pageerror', (e) => page.log.push('page error: ' + e.message));
      if (plays !== 'worklet') await page.evaluateOnNewDocument(() => { delete window.AudioWorkletNode; });
      await page.setViewport(h.phone);
      await page.goto(server.url, { waitUntil: 'load' });
      await h.running(page);
      // The first touch lets the page's sound start.
      const fingers = await h.Fingers.of(page);
      await fingers.tap(5, 5);
      const audio = await h.until(page, () => Module.slowmoAudio && { ...Module.slowmoAudio },
        (a) => a && a.kind !== 'starting', { what: 'the sound to start' });
      assert.equal(audio.kind, plays);
      assert.equal(deprecated(page.log), plays !== 'worklet', page.log.join('\n'));
      if (plays === 'worklet') {
        // Asked for buffer after buffer as it plays: about 47 a second.
        await h.until(page, () => Module.slowmoAudio.buffers, (n) => n >= audio.buffers + 20,
          { what: 'the worklet to ask for the mix', timeout: 5000 });
        // A button's click is heard.
        const heard = (await page.evaluate(() => Module.slowmoAudio.sounding));
        await h.tapButton(page, fingers, 'Shop');
        await h.until(page, () => Module.slowmoAudio.sounding, (n) => n > heard, { what: 'the click', timeout: 5000 });
      }
      assert.deepEqual(page.log.filter((l) => l.startsWith('page error')), []);
    } finally {
      await browser.close();
    }
  });
}
