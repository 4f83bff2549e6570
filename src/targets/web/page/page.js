// The page around the program: the download and the loading bar, full screen and landscape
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
//   Module.slowmoShown        navigation to that frame on the screen, in ms
//   Module.slowmoLoad         the loading bar's {total, loaded, files: {name: bytes}, steps}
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
    // The program's own loader says only "Running..." once all is in.
    setStatus: function (text) { if (text && !failure) status.textContent = 'Starting the game…'; },
    monitorRunDependencies: function () {},
    // The sound's context, made early by audio.js.
    SDL2: window.slowmoAudioContext ? { audioContext: window.slowmoAudioContext } : undefined,
    // The files come from the loader below: the data file already fetched,
    // the WebAssembly compiled while it streamed.
    getPreloadedPackage: function () { return dataFile; },
    instantiateWasm: function (imports, receive) {
      compiled.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
      }).catch(failed);
      return {};
    },
    slowmoReady: function () {
      m.slowmoStarted = performance.now();
      // The frame drawn now is on the screen when the next one begins.
      requestAnimationFrame(function () { m.slowmoShown = performance.now(); });
      loading.style.display = 'none';
      turn.classList.add('shown');
      canvas.focus();
      registerOfflineCache();
      linkInstallFiles();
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

  // The manifest and the icons once the game runs: the browser fetches
  // them at once otherwise, beside the first download on a slow line.
  var linkInstallFiles = function () {
    [['manifest', 'manifest.webmanifest'], ['icon', 'icons/icon-192.png'],
     ['apple-touch-icon', 'icons/icon-192.png']].forEach(function (l) {
      var link = document.createElement('link');
      link.rel = l[0];
      link.href = l[1];
      document.head.appendChild(link);
    });
  };
  // Registered once the game runs: its install fetches every file again,
  // which would share a slow line with the first download (by then the
  // browser has them and the server answers "not modified").
  var registerOfflineCache = function () {
    if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === '127.0.0.1' ||
                                         location.hostname === 'localhost')) {
      navigator.serviceWorker.register('sw.js').catch(function () {});
    }
  };

  // The first visit's files, all fetched at once and counted on the bar as
  // they arrive: the program's script, its WebAssembly (compiled while it
  // streams) and its data file. The sizes are written in at build time; the
  // page and this script count as they arrived.
  var sizes = {/*@SIZES@*/};
  var pageBytes = 0;
  performance.getEntries().forEach(function (e) {
    if (e.entryType === 'navigation' || /\/(page|audio)\.js$/.test(e.name)) pageBytes += e.decodedBodySize || 0;
  });
  var load = m.slowmoLoad = { total: pageBytes, loaded: pageBytes, files: {}, steps: [] };
  Object.keys(sizes).forEach(function (f) { load.total += sizes[f]; load.files[f] = 0; });
  var megabytes = function (n) { return (n / 1e6).toFixed(1); };
  var failure = null;
  var failed = function (why) {
    if (failure) return;
    failure = why;
    status.textContent = 'The game could not be loaded (' + (why && why.message || why) + '). Reload to try again.';
  };
  // The bar is redrawn once per animation frame, not per part that arrives:
  // on a slow phone the parts come faster than the page draws.
  var drawing = false;
  var drawBar = function () {
    drawing = false;
    fill.style.width = (100 * Math.min(1, load.loaded / load.total)).toFixed(1) + '%';
    if (!failure) {
      status.textContent = load.loaded < load.total
        ? 'Downloading the game: ' + megabytes(load.loaded) + ' of ' + megabytes(load.total) + ' MB'
        : 'Starting the game…';
    }
  };
  var counted = function (name, bytes) {
    load.files[name] += bytes;
    load.loaded += bytes;
    load.steps.push({ loaded: load.loaded, wasm: load.files['slowmo-arena.wasm'] });
    if (!drawing) {
      drawing = true;
      requestAnimationFrame(drawBar);
    }
  };
  // The answer for `name`, its body counted as it streams through.
  var fetchCounted = function (name) {
    return fetch(name, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
      if (!response.body || typeof ReadableStream === 'undefined') {
        return response.arrayBuffer().then(function (b) {
          counted(name, b.byteLength);
          return new Response(b, { headers: response.headers });
        });
      }
      var reader = response.body.getReader();
      return new Response(new ReadableStream({
        pull: function (out) {
          return reader.read().then(function (part) {
            if (part.done) { out.close(); return; }
            counted(name, part.value.byteLength);
            out.enqueue(part.value);
          });
        },
        cancel: function (why) { return reader.cancel(why); },
      }), { headers: response.headers });
    });
  };
  // The game's WebGL context, made while the program downloads: made later,
  // it and the extensions the program's GL layer turns on (every one but the
  // debug and lose-context ones) cost a slow phone ~50 ms after the download.
  // The attributes are those SDL asks for, so its request gets this context.
  var warmGraphics = function () {
    try {
      var gl = canvas.getContext('webgl', { alpha: false, depth: true, stencil: false, antialias: false });
      (gl && gl.getSupportedExtensions() || []).forEach(function (ext) {
        if (!ext.includes('lose_context') && !ext.includes('debug')) gl.getExtension(ext);
      });
    } catch (e) {}
  };
  var dataFile = null;
  // The WebAssembly compiles from the answer's own body, which the browser
  // hands to the compiler without this script in between (on a slow phone
  // the script's turn can come late); a copy of it is counted for the bar.
  // Streaming needs the server's application/wasm; else compiled whole.
  var compiled = fetch('slowmo-arena.wasm', { credentials: 'same-origin' }).then(function (response) {
    if (!response.ok) throw new Error('slowmo-arena.wasm: HTTP ' + response.status);
    var type = response.headers.get('Content-Type') || '';
    if (!WebAssembly.compileStreaming || !/^application\/wasm\b/.test(type) || !response.body) {
      return response.arrayBuffer().then(function (bytes) {
        counted('slowmo-arena.wasm', bytes.byteLength);
        return WebAssembly.compile(bytes);
      });
    }
    var reader = response.clone().body.getReader();
    var count = function () {
      return reader.read().then(function (part) {
        if (part.done) return;
        counted('slowmo-arena.wasm', part.value.byteLength);
        return count();
      });
    };
    count().catch(function () {});
    return WebAssembly.compileStreaming(response);
  });
  compiled.catch(failed);
  // After the requests are out: they do not wait on it.
  setTimeout(warmGraphics, 0);
  Promise.all([
    fetchCounted('slowmo-arena.js').then(function (r) { return r.text(); }),
    fetchCounted('slowmo-arena.data').then(function (r) { return r.arrayBuffer(); }),
  ]).then(function (got) {
    dataFile = got[1];
    var program = document.createElement('script');
    program.textContent = got[0];
    document.body.appendChild(program);
  }).catch(failed);
  return m;
})();
