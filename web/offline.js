// Offline play for the loader: registers the service worker (sw.js), lets a
// new build that waits take over before anything is fetched, keeps the files
// of a first visit in the build's cache, says which of a build's files that
// cache holds, and has the worker fetch files the game may want later in the
// background (fetchLater). Where the browser has no service workers (an old
// browser, or a page served over plain http from another machine) it does
// nothing, and the game plays online as before.
'use strict';

window.pelmoraOffline = (function () {
  var supported = 'serviceWorker' in navigator && window.isSecureContext && 'caches' in window;

  // Registered once the game runs, so that on a first visit the worker's own
  // fetches never compete with the game's; afterwards every navigation lets
  // the browser look for a new build.
  function register() {
    return navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('pelmora: no offline play: the service worker did not register (' +
                   (error && error.message || error) + ')');
    });
  }

  // A new build that takes over while this page still loads would hand it
  // the rest of its files: then the page starts again, wholly from the new
  // build. Once the game runs it needs nothing more, and plays on.
  // What the old page was still fetching is cut off as it goes: the loader
  // asks leaving() and says nothing of that, since the page is on its way out.
  var running = false;
  var reloading = false;
  if (supported) {
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (running) return;
      reloading = true;
      location.reload();
    });
  }
  function started() { running = true; }
  function leaving() { return reloading; }

  // Resolves when the page goes on loading; never resolves when it is being
  // loaded again from a new build that took over.
  function start() {
    if (!supported || !navigator.serviceWorker.controller) return Promise.resolve(true);
    return navigator.serviceWorker.getRegistration().then(function (registration) {
      var waiting = registration && registration.waiting;
      if (!waiting) return true;
      // A new build installed on an earlier visit, its files all cached.
      return new Promise(function (resolve) {
        waiting.postMessage({ type: 'take-over' });  // the page loads again when it does
        // Should it not take over, this build still plays.
        setTimeout(function () { resolve(true); }, 3000);
      });
    }, function () { return true; });
  }

  var types = { '.js': 'text/javascript', '.json': 'application/json', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };
  function typeOf(name) {
    var dot = name.lastIndexOf('.');
    return types[dot >= 0 ? name.slice(dot) : ''] || 'application/octet-stream';
  }

  // `files` maps file names to what the loader fetched (text or bytes): each
  // is put into the build's cache unless it is there already. With
  // `onlyIfThere`, nothing is put into a cache that is gone: a new build that
  // took over while this page played removed it, and made its own.
  function store(version, files, onlyIfThere) {
    if (!supported || !version) return Promise.resolve();
    var cacheName = 'pelmora-' + version;
    return (onlyIfThere ? caches.has(cacheName) : Promise.resolve(true)).then(function (there) {
      return there ? caches.open(cacheName) : null;
    }).then(function (cache) {
      if (!cache) return null;
      return Promise.all(Object.keys(files).map(function (name) {
        return cache.match(name).then(function (hit) {
          if (hit) return null;
          return cache.put(name, new Response(files[name], { headers: { 'Content-Type': typeOf(name) } }));
        });
      }));
    });
  }

  // The first visit's files. On the first visit the page was not yet under
  // the worker when it fetched them; later ones go through it and are cached
  // there already.
  function keep(version, files) {
    if (!supported || !version) return Promise.resolve();
    // A page under a worker has its files in that worker's cache already.
    if (navigator.serviceWorker.controller) return register();
    return store(version, files).then(function () {
      return register().then(function () { return navigator.serviceWorker.ready; });
    }, function (error) {
      console.warn('pelmora: the files of this visit were not kept for offline play (' +
                   (error && error.message || error) + ')');
    });
  }

  // Files the loader fetched itself after the first visit's were kept: a
  // page taken over by the worker while they were on their way did not have
  // them go through it (Firefox), so they are put there as they are, into
  // this build's cache while it is there.
  function keepMore(version, files) {
    return store(version, files, true).catch(function (error) {
      console.warn('pelmora: ' + Object.keys(files).join(', ') + ' were not kept for offline play (' +
                   (error && error.message || error) + ')');
    });
  }

  // Which of `names` the cache of build `version` holds (none without one).
  function cached(version, names) {
    if (!supported || !version) return Promise.resolve([]);
    return caches.has('pelmora-' + version).then(function (has) {
      if (!has) return [];
      return caches.open('pelmora-' + version).then(function (cache) {
        return Promise.all(names.map(function (name) {
          return cache.match(name).then(function (hit) { return hit ? name : null; });
        }));
      }).then(function (hits) { return hits.filter(Boolean); });
    }).catch(function () { return []; });
  }

  // The background path: files the game does not need to start but may want
  // later (the picture sets of other screen shapes, so that the next start
  // works offline in any shape; more may join). The worker fetches them one
  // at a time into the build's cache, at low priority. They are handed over
  // only once the game runs, its files are kept and the page has gone quiet
  // (the browser's idle callback, or a second after it would have run), so
  // they never delay the first frame or take the first visit's bandwidth.
  // Resolves with { kept: [...], failed: [...] } once the worker is done.
  // whenIdle(go) is that wait alone, for what the loader fetches itself.
  var idle = window.requestIdleCallback ? function (go) { requestIdleCallback(go, { timeout: 3000 }); }
                                        : function (go) { setTimeout(go, 1000); };
  function fetchLater(names) {
    if (!supported || !names.length) return Promise.resolve({ kept: [], failed: names.slice() });
    return navigator.serviceWorker.ready.then(function (registration) {
      return new Promise(function (resolve) {
        idle(function () {
          var worker = registration.active;
          if (!worker) { resolve({ kept: [], failed: names.slice() }); return; }
          var channel = new MessageChannel();
          channel.port1.onmessage = function (event) { resolve(event.data); };
          worker.postMessage({ type: 'fetch-later', files: names }, [channel.port2]);
        });
      });
    });
  }

  return { supported: supported, start: start, started: started, leaving: leaving, keep: keep, keepMore: keepMore,
           cached: cached, fetchLater: fetchLater, whenIdle: idle };
})();
