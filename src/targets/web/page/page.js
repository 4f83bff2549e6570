// The page around the program: the loading bar, full screen and landscape
// on the first tap, the pause while hidden, the offline cache, the note when
// another tab keeps the progress, and the test hooks:
//   Module.slowmoStateDump()  the game's state dump (tools/StateDump) as an object
//   Module.slowmoScreen()     the buttons a tap reaches, the sticks, text fields and shown
//                             labels, placed in the page's pixels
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
    slowmoOpenMail: function (link) {
      var a = document.createElement('a');
      a.href = link;
      a.style.display = 'none';
      document.body.appendChild(a);
      a.click();
      a.remove();
    },
    slowmoStateDump: function () { return JSON.parse(m.UTF8ToString(m._slowmo_state_dump())); },
    slowmoFrameStats: function () { return JSON.parse(m.UTF8ToString(m._slowmo_frame_stats())); },
    slowmoResetFrameStats: function () { m._slowmo_frame_stats_reset(); },
    slowmoScreen: function () {
      return JSON.parse(m.UTF8ToString(m._slowmo_screen(canvas.clientWidth, canvas.clientHeight)));
    },
  };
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
