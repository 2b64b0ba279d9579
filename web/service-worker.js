// Keeps the build for offline starts. The cache is named after the build (filled in when the page is put
// together), so a new build served installs a new cache and the old one is dropped once it takes over.
const kCache = "velmora-@VELMORA_BUILD_ID@";
const kFiles = ["./", "index.html", "ended.html", "manifest.webmanifest", "velmora.js", "velmora.wasm",
                "velmora.data", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== kCache).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The network first, so a new build is seen as soon as it is served; the cache when there is no network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok && new URL(event.request.url).origin === self.location.origin) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(event.request, copy));
    }
    return response;
  }).catch(() => caches.match(event.request, {ignoreSearch: true})));
});
