// The page around the program: the loading bar, full screen and landscape
// on the first tap, the pause while hidden, the offline cache, the note when
// another tab keeps the progress, and the test hooks:
//   Module.slowmoStateDump()  the game's state dump (tools/StateDump) as an object
//   Module.slowmoScreen()     the buttons a tap reaches, the sticks, text fields and shown
//                             labels, placed in the page's pixels (the canvas keeps to the
//                             safe area, so its offset is added)
//   Module.slowmoFrameStats() {frames, totalMs, meanMs, p50Ms, p95Ms, p99Ms, worstMs, lastMs}:
//                             main-thread time per frame; Module.slowmoResetFrameStats() restarts it
//   Module.slowmoLastMailto   the last feedback link
//   Module.slowmoSyncs        durable syncs of the store so far
//   Module.slowmoStorage      {asked, persisted, error}: whether the browser keeps the storage
//   Module.slowmoStarted      navigation to the first drawn frame, in ms
var Module = (function () {
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var status = document.getElementById('status');
  var note = document.getElementById('note');
  var turn = document.getElementById('turn');
  var typing = document.getElementById('typing');

  var show = function (text) { note.textContent = text; note.style.display = text ? 'block' : 'none'; };

  // A few of the program's options from the address, for benchmarks and
  // demonstrations: ?autopilot=1&seed=N&scene=N (and headless=1, frames=N:
  // a run without drawing, its figures in the console; dump=1: its state
  // dump at the end in the file /state-dump.json; keep=1: the autopilot's
  // round keeps its progress, as the player's own does).
  var args = [], refused = [];
  new URLSearchParams(location.search).forEach(function (value, key) {
    var flag = { autopilot: 1, headless: 1 }[key], number = { seed: 1, scene: 1, frames: 1 }[key];
    if (key === 'dump' && value === '1') args.push('--dump-state=/state-dump.json');
    else if (key === 'keep' && value === '1') args.push('--data-dir=/persistent');
    else if (flag && value === '1') args.push('--' + key);
    else if (number && /^[0-9]{1,15}$/.test(value)) args.push('--' + key + '=' + value);
    else refused.push(key);
  });
  if (refused.length) show('Not understood in the address, left out: ' + refused.join(', '));

  var m = {
    canvas: canvas,
    arguments: args,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    setStatus: function (text) {
      // "Downloading data... (12/345)"
      var got = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (got) fill.style.width = (100 * Number(got[1]) / Number(got[2])).toFixed(1) + '%';
      if (text) status.textContent = text.replace(/\s*\(.*\)$/, '') || 'Loading…';
    },
    monitorRunDependencies: function () {},
    slowmoReady: function () {
      m.slowmoStarted = performance.now();
      loading.style.display = 'none';
      turn.classList.add('shown');
      canvas.focus();
    },
    slowmoReadOnly: function () {
      show('Slowmo Arena is open in another tab, which keeps the progress: what you play here is not saved.');
    },
    // Through a hidden frame of its own: a mail link followed by the page
    // itself would unload it, in the browser's eyes, and end the game.
    slowmoOpenMail: function (link) {
      var frame = document.getElementById('mail-frame');
      if (!frame) {
        frame = document.createElement('iframe');
        frame.id = frame.name = 'mail-frame';
        frame.style.display = 'none';
        document.body.appendChild(frame);
      }
      var a = document.createElement('a');
      a.href = link;
      a.target = frame.name;
      a.style.display = 'none';
      document.body.appendChild(a);
      a.click();
      a.remove();
    },
    slowmoTextFocus: function (focused) {
      wantsText = focused;
      if (!focused) {
        typing.style.display = 'none';
        if (document.activeElement === typing) canvas.focus();
        return;
      }
      var f = placeTyping();
      if (!f) return;
      typing.value = f.text;
      typing.style.display = 'block';
      typing.focus();
      typing.setSelectionRange(typing.value.length, typing.value.length);
    },
    slowmoStateDump: function () { return JSON.parse(m.UTF8ToString(m._slowmo_state_dump())); },
    slowmoFrameStats: function () { return JSON.parse(m.UTF8ToString(m._slowmo_frame_stats())); },
    slowmoResetFrameStats: function () { m._slowmo_frame_stats_reset(); },
    slowmoScreen: function () {
      var screen = JSON.parse(m.UTF8ToString(m._slowmo_screen(canvas.clientWidth, canvas.clientHeight)));
      var box = canvas.getBoundingClientRect();
      if (screen) ['buttons', 'sticks', 'fields'].forEach(function (kind) {
        screen[kind].forEach(function (u) { u.x += box.left; u.y += box.top; });
      });
      return screen;
    },
  };

  // What is typed in the text box is the field's text. The box takes the
  // focus again when the tap that focused the field ends: a phone shows its
  // keyboard only for a focus given while handling the touch.
  var wantsText = false;
  // Over the focused field, which it returns; null when none has the focus.
  var placeTyping = function () {
    var f = (m.slowmoScreen().fields || []).filter(function (x) { return x.focused; })[0];
    if (!f) return null;
    typing.style.left = (f.x - f.width / 2) + 'px';
    typing.style.top = (f.y - f.height / 2) + 'px';
    typing.style.width = f.width + 'px';
    typing.style.height = f.height + 'px';
    return f;
  };
  // Turned or resized, the field moves: the box follows once the game has drawn it there.
  addEventListener('resize', function () {
    if (wantsText) requestAnimationFrame(function () { requestAnimationFrame(placeTyping); });
  });
  typing.addEventListener('input', function () { m.ccall('slowmo_set_text', null, ['string'], [typing.value]); });
  // Escape hands the keys back to the game, where the next one goes back.
  typing.addEventListener('keydown', function (e) { if (e.key === 'Escape') canvas.focus(); });
  var refocus = function () {
    if (!wantsText || typing.style.display !== 'block') return;
    if (document.activeElement === typing) typing.blur();
    typing.focus();
  };
  canvas.addEventListener('touchend', refocus);
  canvas.addEventListener('mouseup', refocus);
  window.onerror = function (message) { status.textContent = 'The game stopped: ' + message; };

  // Full screen and landscape on the first tap, where the browser allows.
  var asked = false;
  var ask = function () {
    if (asked) return;
    asked = true;
    var root = document.documentElement;
    var full = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!full || document.fullscreenElement) return;
    try {
      var p = full.call(root, { navigationUI: 'hide' });
      if (p && p.then) p.then(function () {
        if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
      }).catch(function () {});
    } catch (e) {}
  };
  if (matchMedia('(pointer: coarse)').matches) {
    addEventListener('touchend', ask, { passive: true });
  }
  // Nothing under the fingers scrolls, zooms or selects.
  ['touchmove', 'gesturestart', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });

  // Hidden, the frames stop (the game saves and pauses on the focus it loses).
  document.addEventListener('visibilitychange', function () {
    var hidden = document.visibilityState === 'hidden';
    if (hidden && m.pauseMainLoop) m.pauseMainLoop();
    if (!hidden && m.resumeMainLoop) m.resumeMainLoop();
  });

  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === '127.0.0.1' ||
                                       location.hostname === 'localhost')) {
    addEventListener('load', function () { navigator.serviceWorker.register('sw.js').catch(function () {}); });
  }
  return m;
})();
