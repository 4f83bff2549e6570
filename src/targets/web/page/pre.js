// Runs inside the program's module before main (emcc --pre-js): the
// persistent folder on IndexedDB is mounted and loaded, and this tab learns
// whether it writes the store, before the game opens it.
//
// The tab's lock and the store's database are asked for as soon as this
// script runs, while the WebAssembly is still arriving: the browser takes a
// while to answer each (over 100 ms together on a slow phone's first visit),
// and the program waits on both before it starts.
var slowmoStoreStart = (function () {
  var folder = '/persistent';
  var lockName = 'slowmo-arena-store';
  var start = { folder: folder, writer: null, then: null };
  // One tab at a time writes the store. The lock is held for the tab's life
  // and freed by the browser when the tab goes, even when it crashes.
  var decided = function (writer) {
    start.writer = writer;
    if (start.then) start.then(writer);
  };
  // Once the whole program's script has run (IDBFS is defined further down):
  // the mount's own load then finds the database open.
  setTimeout(function () {
    try {
      IDBFS.getDB(folder, function () {});
    } catch (e) {}
  }, 0);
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
  return start;
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = slowmoStoreStart.folder;
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  Module.slowmoSyncs = 0;

  addRunDependency('slowmo-lock');
  var decided = function (writer) {
    Module.slowmoWriter = writer;
    if (!writer && Module.slowmoReadOnly) Module.slowmoReadOnly();
    removeRunDependency('slowmo-lock');
  };
  if (slowmoStoreStart.writer === null) slowmoStoreStart.then = decided;
  else decided(slowmoStoreStart.writer);

  // What IndexedDB holds (or has been given) of the folder: path -> the
  // file's time stamp in ms, known from the load on.
  var held = null;
  addRunDependency('slowmo-store');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Slowmo Arena: the saved progress could not be read:', err);
    else held = stamps();
    removeRunDependency('slowmo-store');
  });

  var stamps = function () {
    var out = {};
    IDBFS.getLocalSet({ mountpoint: folder }, function (err, local) {
      if (err) throw err;
      Object.keys(local.entries).forEach(function (path) { out[path] = local.entries[path].timestamp.getTime(); });
    });
    return out;
  };

  // Every commit that changed the store goes to IndexedDB as soon as the
  // program's call returns, and what is left at once when the page is hidden
  // or closed. The files that changed are written the way IDBFS keeps them
  // (one entry per path: time stamp, mode, contents) in one transaction
  // opened in this very call: FS.syncfs would first wait on a read of
  // IndexedDB, and a page being closed never gets that answer.
  var retry = 0;
  var save = function () {
    if (!Module.slowmoWriter) return;
    var db = IDBFS.dbs[folder];
    if (!held || !db) {
      FS.syncfs(false, function (err) {
        if (err) console.warn('Slowmo Arena: progress could not be saved:', err);
        else Module.slowmoSyncs++;
      });
      return;
    }
    var now = stamps();
    var put = Object.keys(now).filter(function (path) { return held[path] !== now[path]; }).sort();
    var gone = Object.keys(held).filter(function (path) { return !(path in now); });
    if (!put.length && !gone.length) return;
    var failed = function (why) {
      console.warn('Slowmo Arena: progress could not be saved:', why);
      // Written again by the next save.
      put.concat(gone).forEach(function (path) { held[path] = NaN; });
      if (!retry) retry = setTimeout(function () { retry = 0; save(); }, 1000);
    };
    try {
      var tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var files = tx.objectStore(IDBFS.DB_STORE_NAME);
      put.forEach(function (path) {
        IDBFS.loadLocalEntry(path, function (err, entry) {
          if (err) throw err;
          files.put(entry, path);
          held[path] = entry.timestamp.getTime();
        });
      });
      gone.forEach(function (path) { files.delete(path); delete held[path]; });
      tx.oncomplete = function () { Module.slowmoSyncs++; };
      tx.onabort = function () { failed(tx.error); };
      // Committed now, not when this task ends: a page being unloaded
      // never gets back to its event loop, and its open writes are dropped.
      if (tx.commit) tx.commit();
    } catch (e) {
      failed(e);
    }
  };
  // Once the program's call returns (after the frame, or after a whole
  // headless round run in one call): a commit each frame would otherwise walk
  // the folder and open a transaction inside the frame. A page going away
  // saves at once (below).
  var queued = false;
  Module.slowmoStoreChanged = function () {
    if (queued) return;
    queued = true;
    queueMicrotask(function () {
      queued = false;
      save();
    });
  };
  // The program first stores what the round holds (its coins); nothing
  // ends, since the page may come back.
  Module.slowmoFlush = function () {
    if (Module._slowmo_commit_store && Module.calledRun) Module._slowmo_commit_store();
    save();
  };
  addEventListener('pagehide', Module.slowmoFlush);
  addEventListener('beforeunload', Module.slowmoFlush);
  document.addEventListener('freeze', Module.slowmoFlush);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.slowmoFlush();
  });

  // Once the store holds a round or a purchase (the program says when), the
  // browser is asked not to clear it to make room; its answer is kept in
  // Module.slowmoStorage: {asked, persisted: true, false or null until it
  // answers, error}.
  Module.slowmoStorage = { asked: false, persisted: null };
  Module.slowmoAskToKeepStorage = function () {
    var storage = Module.slowmoStorage;
    storage.asked = true;
    if (!navigator.storage || !navigator.storage.persist) {
      storage.persisted = false;
      storage.error = 'this browser keeps no storage on request here';
      return;
    }
    navigator.storage.persist().then(function (granted) { storage.persisted = granted; }, function (e) {
      storage.persisted = false;
      storage.error = String(e);
    });
  };
});
