// The page's side of the browser build, run inside the module before the game starts: progress kept on
// IndexedDB, the page hidden or closed as the app going to the background, the back gesture as the back key,
// sound started by the first touch, the screen kept awake, a lost WebGL context, and the end of the game.
const kProgressDir = "/progress";

Module.arguments = ["--data-dir", kProgressDir];
Module.preRun = Module.preRun || [];
Module.preRun.push(() => {
  FS.mkdir(kProgressDir);
  FS.mount(IDBFS, {}, kProgressDir);
  // The game starts once the stored progress has been read back.
  addRunDependency("velmora-progress");
  FS.syncfs(true, (error) => {
    if (error) console.error("progress: cannot read the browser's storage:", error);
    removeRunDependency("velmora-progress");
  });
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
});

// Syncs run one after another: each writes what the game had flushed when it started.
let pageSyncs = Promise.resolve();
Module.velmoraSyncStorage = () => {
  pageSyncs = pageSyncs.then(() => new Promise((resolve) => {
    FS.syncfs(false, (error) => {
      if (error) console.error("progress: cannot write the browser's storage:", error);
      resolve();
    });
  }));
  return pageSyncs;
};

// A page being closed or reloaded may not live through syncfs's reads before its writes. On the way out the
// progress files are therefore put into the database at once, in one transaction issued and committed
// before the handler returns; the sync queued by the flush follows and tidies what this one cannot see.
function writeProgressNow() {
  const db = IDBFS.dbs[kProgressDir];
  if (!db) return;
  const transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
  const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
  const present = FS.readdir(kProgressDir).filter((name) => name !== "." && name !== "..");
  for (const name of present) {
    const path = PATH.join2(kProgressDir, name);
    IDBFS.loadLocalEntry(path, (error, entry) => { if (!error) store.put(entry, path); });
  }
  // A journal left in the database beside a newer main file would be read back as if it belonged to it.
  for (const name of present) {
    for (const companion of [`${name}-wal`, `${name}-shm`, `${name}-journal`]) {
      if (!present.includes(companion)) store.delete(PATH.join2(kProgressDir, companion));
    }
  }
  // Committed now rather than when the page would next get round to it, which a closing page never does.
  if (transaction.commit) transaction.commit();
}

function velmoraLeave() {
  if (!Module._velmora_leave || !runtimeInitialized) return;
  Module._velmora_leave();
  writeProgressNow();
}
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden") velmoraLeave();
  else if (pageWantsAwake) holdWakeLock();
});
window.addEventListener("pagehide", velmoraLeave);

// An entry of our own on the history: the back gesture pops it, and the game reads its back key.
history.pushState({velmora: true}, "");
window.addEventListener("popstate", () => {
  history.pushState({velmora: true}, "");
  if (Module._velmora_back && runtimeInitialized) Module._velmora_back();
});

// Browsers keep Web Audio silent until the player touches the page: the first touch asks every context of the
// game's OpenAL to start, and later ones ask again while one is still held back.
let audioAsked = false;
function resumeAudio() {
  if (typeof AL === "undefined") return;
  for (const id in AL.contexts) {
    const context = AL.contexts[id] && AL.contexts[id].audioCtx;
    if (context && (!audioAsked || context.state !== "running")) context.resume();
  }
  audioAsked = true;
}
for (const kind of ["touchstart", "pointerdown", "keydown"]) {
  window.addEventListener(kind, resumeAudio, {capture: true, passive: true});
}

let pageWantsAwake = false;
let pageWakeLock = null;
function holdWakeLock() {
  if (!navigator.wakeLock || pageWakeLock || document.visibilityState !== "visible") return;
  navigator.wakeLock.request("screen").then((lock) => {
    pageWakeLock = lock;
    lock.addEventListener("release", () => { pageWakeLock = null; });
  }).catch(() => {});
}
Module.velmoraKeepAwake = () => {
  pageWantsAwake = true;
  holdWakeLock();
};

// No page scroll, zoom, selection or long-press menu over the game.
Module.canvas.addEventListener("contextmenu", (event) => event.preventDefault());
for (const kind of ["touchstart", "touchmove", "touchend", "gesturestart"]) {
  Module.canvas.addEventListener(kind, (event) => event.preventDefault(), {passive: false});
}

// A lost context is given back by the browser; the game saves and starts again in a fresh one.
Module.canvas.addEventListener("webglcontextlost", (event) => {
  event.preventDefault();
  velmoraLeave();
}, false);
Module.canvas.addEventListener("webglcontextrestored", () => {
  pageSyncs.then(() => location.reload());
}, false);

// Quit: an installed app closes; a tab shows that the game has ended, with a way to start again. Both wait
// for the last save to reach the browser's storage.
Module.velmoraEndGame = () => {
  setTimeout(() => pageSyncs.then(() => {
    if (window.matchMedia("(display-mode: standalone)").matches) window.close();
    location.replace("ended.html");
  }), 0);
};
