// Runs inside the program's module before main (emcc --pre-js): the
// persistent folder on IndexedDB is mounted and loaded, and this tab learns
// whether it writes the store, before the game opens it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/persistent';
  var lockName = 'slowmo-arena-store';
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  Module.slowmoSyncs = 0;

  // One tab at a time writes the store. The lock is held for the tab's life
  // and freed by the browser when the tab goes, even when it crashes.
  addRunDependency('slowmo-lock');
  var decided = function (writer) {
    Module.slowmoWriter = writer;
    if (!writer && Module.slowmoReadOnly) Module.slowmoReadOnly();
    removeRunDependency('slowmo-lock');
  };
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request(lockName, { ifAvailable: true }, function (lock) {
      decided(!!lock);
      if (lock) return new Promise(function () {});
    });
  } else {
    // No Web Locks (a page served over plain http to another device): a
    // row in localStorage renewed every second, taken when it is stale.
    var me = String(Math.random()), key = lockName + '-writer';
    var stale = function () {
      try {
        var row = JSON.parse(localStorage.getItem(key) || 'null');
        return !row || row.id === me || Date.now() - row.t > 3000;
      } catch (e) { return true; }
    };
    var renew = function () {
      try { localStorage.setItem(key, JSON.stringify({ id: me, t: Date.now() })); } catch (e) {}
    };
    if (stale()) {
      renew();
      setInterval(renew, 1000);
      addEventListener('pagehide', function () { try { localStorage.removeItem(key); } catch (e) {} });
      decided(true);
    } else {
      decided(false);
    }
  }

  addRunDependency('slowmo-store');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Slowmo Arena: the saved progress could not be read:', err);
    removeRunDependency('slowmo-store');
  });

  // Every commit that changed the store is made durable: at most one sync a
  // second while playing, at once when the page is hidden or closed.
  var syncing = false, dirty = false, last = 0, timer = 0;
  var sync = function () {
    if (!Module.slowmoWriter) return;
    dirty = false;
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      last = Date.now();
      Module.slowmoSyncs++;
      if (err) console.warn('Slowmo Arena: progress could not be saved:', err);
      if (dirty) schedule();
    });
  };
  var schedule = function () {
    if (syncing || timer) return;
    var wait = Math.max(0, 1000 - (Date.now() - last));
    timer = setTimeout(function () { timer = 0; if (dirty) sync(); }, wait);
  };
  Module.slowmoStoreChanged = function () { dirty = true; schedule(); };
  Module.slowmoFlush = function () {
    if (Module._slowmo_commit_store && Module.calledRun) Module._slowmo_commit_store();
    if (timer) { clearTimeout(timer); timer = 0; }
    sync();
  };
  addEventListener('pagehide', Module.slowmoFlush);
  addEventListener('beforeunload', Module.slowmoFlush);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.slowmoFlush();
  });
});
