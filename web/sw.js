// The service worker: Pelmora starts with no network once it has been played,
// and a new build replaces the old one whole.
//
// tools/web/seal.py writes this file into the site with the build's version
// (a hash of every file of the site) and the names of the build's files in
// place of the two placeholders below. Each build keeps its files in a cache
// of its own, "pelmora-<version>", and serves a page only from that cache or,
// for a file not cached yet, from the network into it. A new build is found
// when the browser sees this file change; it then fetches, in the
// background, the page and whatever the old build had cached (the program,
// the common data, each picture set that was used), and only then takes
// over, removing the old build's cache: a game that runs already has all
// its files, and a page still loading when it happens starts again (the
// loader watches for it), so no page ever mixes the files of two builds,
// and the new build plays offline from its first start.
'use strict';

const VERSION = '__PELMORA_VERSION__';
const FILES = new Set(__PELMORA_FILES__);
const PREFIX = 'pelmora-';
const CACHE = PREFIX + VERSION;
// What a start needs before the loader runs; small, so fetching it a second
// time on the very first visit costs little. The loader puts the files it
// fetched itself on that visit into the cache (offline.js).
// With the page's own icon, which every start asks for; the manifest's other
// icons (an installed game's tiles) come later, with the picture sets.
const PAGE = ['index.html', 'texts.js', 'loader.js', 'offline.js', 'manifest.webmanifest', 'icons/icon-32.png']
  .filter((f) => FILES.has(f));

const inScope = (name) => new URL(name, self.registration.scope).href;

// The file name, relative to the scope, that a request asks for; null for
// anything that is not a file of this build.
function buildFile(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return null;
  if (request.mode === 'navigate') return 'index.html';
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  return FILES.has(name) ? name : null;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const wanted = new Set(PAGE);
    for (const key of await caches.keys()) {
      if (!key.startsWith(PREFIX) || key === CACHE) continue;
      const old = await caches.open(key);
      for (const request of await old.keys()) {
        const name = buildFile(new Request(request.url));
        if (name) wanted.add(name);
      }
    }
    const cache = await caches.open(CACHE);
    // 'reload': straight from the server, never an older copy from the HTTP cache.
    await cache.addAll([...wanted].map((name) => new Request(inScope(name), { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
    }
    await self.clients.claim();
  })());
});

// One file after another, never two at once: the page may be fetching too,
// and what it asks for now matters more. Answers { kept, failed } by name.
async function keepLater(names) {
  const cache = await caches.open(CACHE);
  const kept = [];
  const failed = [];
  for (const name of names) {
    const key = inScope(name);
    try {
      if (!(await cache.match(key))) {
        const response = await fetch(new Request(key, { cache: 'reload', priority: 'low' }));
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
        await cache.put(key, response);
      }
      kept.push(name);
    } catch (error) {
      failed.push(name);
    }
  }
  return { kept, failed };
}

// The page's requests, in the order they came: one queue.
let later = Promise.resolve();

self.addEventListener('message', (event) => {
  const message = event.data || {};
  if (message.type === 'take-over') self.skipWaiting();
  if (message.type === 'fetch-later' && Array.isArray(message.files)) {
    const names = message.files.filter((name) => FILES.has(name));
    const port = event.ports && event.ports[0];
    const job = later.then(() => keepLater(names)).then((result) => {
      if (port) port.postMessage(result);
    });
    later = job.catch(() => {});
    event.waitUntil(later);
  }
});

self.addEventListener('fetch', (event) => {
  const name = buildFile(event.request);
  if (!name) return;  // not ours: the browser fetches it as usual
  event.respondWith((async () => {
    const key = inScope(name);
    const hit = await caches.match(key, { cacheName: CACHE });
    if (hit) return hit;
    const response = await fetch(event.request.mode === 'navigate' ? key : event.request);
    // The page reads its copy as it streams in (its progress bar); the cache
    // takes the other, unless a newer build took over meanwhile and removed
    // this one's cache (a page of the old build still plays, and fetches
    // level 2's pictures): opened again, it would stay for ever.
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.has(CACHE).then((there) =>
        there && caches.open(CACHE).then((cache) => cache.put(key, copy))));
    }
    return response;
  })());
});
