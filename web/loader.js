// The page's loader: checks the browser, picks the picture set for the
// screen (or, offline, the best one the cache has), fetches the program and
// the data for level 1 with a progress bar, and starts the game; once it
// runs, fetches level 2's pictures in the background (at once, behind the
// bar, when the game asks for them sooner) and has the other picture sets
// fetched for the next start offline.
// It hands touches beside the game's column to the game, offers the test
// hooks (window.pelmora) and turns every failure into a message on the page
// in the player's language (texts.js) instead of a frozen page.
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  var stage = document.getElementById('stage');
  var loading = document.getElementById('loading');
  var bar = document.querySelector('#bar div');
  var texts = window.pelmoraTexts;
  var failed = false;

  // A failure the player reads: a text of texts.js by its key, and a detail
  // (the file and what went wrong) in a small line under it.
  function problem(key, detail) {
    var error = new Error(texts.say(key) + (detail ? ' (' + detail + ')' : ''));
    error.key = key;
    error.detail = detail || '';
    return error;
  }

  // Failures that another try may mend get a button that tries again.
  var retryable = { 'needs-network': true, 'pictures-need-network': true, 'file-missing': true, 'file-failed': true,
                    'file-damaged': true, 'stopped-starting': true, 'stopped': true, 'launch-failed': true };
  // A page that a new build is loading again shows nothing of the loads
  // that its going cut short: the new page follows at once.
  function leaving() {
    return !!(window.pelmoraOffline && window.pelmoraOffline.leaving && window.pelmoraOffline.leaving());
  }
  function fail(key, detail) {
    if (failed || leaving()) return;
    failed = true;
    var text = texts.say(key);
    console.error('pelmora: ' + text + (detail ? ' (' + detail + ')' : ''));
    loading.style.display = 'none';
    var box = document.getElementById('message');
    box.querySelector('.text').textContent = text;
    box.querySelector('.detail').textContent = detail || '';
    var button = box.querySelector('button');
    button.textContent = texts.say('try-again');
    button.hidden = !retryable[key];
    button.onclick = function () { location.reload(); };
    box.style.display = 'flex';
    if (window.pelmora) {
      window.pelmora.error = text;
      window.pelmora.errorKey = key;
      window.pelmora.errorDetail = detail || '';
    }
  }
  function failWith(error) {
    if (error && error.key) fail(error.key, error.detail);
    else fail('stopped-starting', error && error.message || String(error));
  }

  var noticeTimer = 0;
  function notice(key) {
    var box = document.getElementById('notice');
    box.textContent = texts.say(key);
    box.style.display = 'block';
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { box.style.display = 'none'; }, 6000);
  }

  // --- the picture set: the one rule, shared with the engine's choice -------
  // The game picks its pictures by the height of its frame in device pixels
  // (the canvas fills the viewport at the device's pixel ratio): above 1365
  // the large set, above 682 the medium one, else the small one. Only the set
  // chosen here is fetched, so this must agree with the game.
  function frameHeight() {
    var rect = canvas.getBoundingClientRect();
    var css = rect.height > 0 ? rect.height : window.innerHeight;
    return Math.floor(css * (window.devicePixelRatio || 1));
  }
  function pictureSetFor(heightPx) {
    if (heightPx > 1365) return 'res_large';
    if (heightPx > 682) return 'res_medium';
    return 'res_small';
  }
  var SETS = ['res_small', 'res_medium', 'res_large'];
  // The sets to try in place of `wanted` when it cannot be had: sharper ones
  // first, the nearest first (drawn smaller they only cost memory), then the
  // softer ones, the nearest first. The set is a choice of sharpness, never
  // a reason not to play.
  function fallbacksFor(wanted) {
    var at = SETS.indexOf(wanted);
    return SETS.slice(at + 1).concat(SETS.slice(0, at).reverse());
  }

  // --- what the URL asks for ------------------------------------------------
  function pageParameters() {
    var out = {};
    new URLSearchParams(location.search).forEach(function (value, key) { out[key] = value; });
    return out;
  }

  // --- fetching with progress ------------------------------------------------
  var total = 0;
  var done = {};
  function progress() {
    var sum = 0;
    for (var k in done) sum += done[k];
    bar.style.width = (total > 0 ? Math.min(100, 100 * sum / total) : 0) + '%';
  }

  // What this visit fetched, as it came (the offline copy keeps exactly that).
  var fetched = {};
  // `gz` (from files.json) names a gzipped twin of a file; where the browser
  // can unpack it, that one comes over the wire instead.
  var gz = {};
  var unpacks = typeof DecompressionStream === 'function';
  function wireName(name) { return unpacks && gz[name] ? gz[name].file : name; }
  function wireBytes(name, bytes) { return unpacks && gz[name] ? gz[name].bytes : bytes; }
  function load(name, asText, low) {
    var wire = wireName(name);
    return fetchFile(wire, false, low).then(function (buffer) {
      fetched[wire] = buffer;
      if (wire === name) return asText ? new TextDecoder().decode(buffer) : buffer;
      var plain = new Response(new Blob([buffer]).stream().pipeThrough(new DecompressionStream('gzip')));
      return (asText ? plain.text() : plain.arrayBuffer()).catch(function (error) {
        throw problem('file-damaged', wire + ': ' + (error && error.message || error));
      });
    });
  }

  function fetchFile(name, asText, low) {
    // Low: a fetch in the background, which must not slow what the page needs now.
    return fetch(name, low ? { cache: 'no-cache', priority: 'low' } : { cache: 'no-cache' }).then(function (response) {
      if (!response.ok) throw problem('file-missing', name + ': ' + response.status + ' ' + response.statusText);
      if (!response.body || !response.body.getReader) {
        return asText ? response.text() : response.arrayBuffer();
      }
      var reader = response.body.getReader();
      var chunks = [];
      var got = 0;
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) return;
          chunks.push(step.value);
          got += step.value.length;
          done[name] = got;
          progress();
          return pump();
        });
      }
      return pump().then(function () {
        var all = new Uint8Array(got);
        var at = 0;
        chunks.forEach(function (c) { all.set(c, at); at += c.length; });
        return asText ? new TextDecoder().decode(all) : all.buffer;
      }, function (error) {
        // Cut off on its way (the network went, the server stopped): the
        // file is named, and another set may still be had from the cache.
        var failure = problem('file-failed', name + ': ' + (error && error.message || error));
        failure.unreachable = true;
        throw failure;
      });
    }, function (error) {
      // No answer at all: no network (or a server gone). Marked, so that a
      // picture set can be taken from the cache instead.
      var failure = problem('file-failed', name + ': ' + (error && error.message || error));
      failure.unreachable = true;
      throw failure;
    });
  }

  // --- a replay's taps file (a test hook) --------------------------------------
  // Only a file of this site is fetched: a path without a scheme, without
  // "//" and without "..", that stays in the site's folder on its origin
  // and is not redirected elsewhere. Anything else, a file that cannot be
  // fetched and one larger than a plan can be (8 MiB, as the simulator
  // takes) is named on the console and the game starts as usual, as for a
  // bad seed or level; a file that is not a plan is named by the game.
  var kMaxTapsBytes = 8 * 1024 * 1024;
  function tapsFile(value) {
    var refuse = function (why) {
      console.warn('pelmora: taps=' + value + ' ' + why + '; the game starts without a replay');
      return Promise.resolve(null);
    };
    var url = null;
    if (/^[A-Za-z0-9_.~\/-]+$/.test(value) && value.indexOf('//') < 0 && value.indexOf('..') < 0) {
      url = new URL(value, location.href);
      var folder = new URL('.', location.href).pathname;
      if (url.origin !== location.origin || url.pathname.indexOf(folder) !== 0) url = null;
    }
    if (!url) return refuse('is not a file of this site (a path inside it, without a scheme, "//" or "..")');
    return fetch(url.pathname, { cache: 'no-cache', redirect: 'error', credentials: 'same-origin' })
      .then(function (response) {
        if (!response.ok) throw new Error('the server answered ' + response.status + ' ' + response.statusText);
        return response.text();
      }).then(function (text) {
        return text.length > kMaxTapsBytes ? refuse('is larger than 8 MiB') : text;
      }, function (error) {
        return refuse('could not be fetched (' + (error && error.message || error) + ')');
      });
  }

  // The files the manifest names (its icons), relative to the page.
  function manifestFiles() {
    return fetch('manifest.webmanifest').then(function (response) { return response.json(); }).then(function (m) {
      return (m.icons || []).map(function (icon) { return String(icon.src).replace(/^\.\//, ''); });
    }).catch(function () { return []; });
  }

  function runScript(name, text) {
    var script = document.createElement('script');
    script.textContent = text + '\n//# sourceURL=' + name;
    document.body.appendChild(script);
  }

  // --- the test hooks --------------------------------------------------------
  function probe(name) {
    if (!window.Module || !Module.calledRun || !Module.ccall) return null;
    return JSON.parse(Module.ccall('engine_probe', 'string', ['string'], [name]));
  }
  function toCss(frame, r) {
    var rect = canvas.getBoundingClientRect();
    var sx = rect.width / frame.width;
    var sy = rect.height / frame.height;
    return { x: rect.left + r.x * sx, y: rect.top + r.y * sy, width: r.width * sx, height: r.height * sy };
  }
  window.pelmora = {
    ready: false,         // true once the first frame is drawn
    error: null,          // the message shown instead of the game, if any (in the player's language)
    errorKey: null,       // ...its key in texts.js, and the detail line under it
    errorDetail: null,
    language: texts.language,
    pictureSetFor: pictureSetFor,
    pictureSet: null,     // the set the game plays with
    pictureSetWanted: null,  // the set for this screen (another when offline without it)
    version: null,        // the build's version (files.json), the name of its offline cache
    kept: false,          // true once this visit's files are kept for offline play
    later: null,          // once the other sets are fetched in the background: { kept, failed }
    // This set's pictures that come after the first frame (level 2's sheets):
    // null until asked for, then 'fetching', 'here' or 'failed'.
    laterPictures: null,
    waitingForPictures: false,  // true while the game waits for them behind the loading bar
    state: function () { return probe('state'); },
    // Whether a change of the settings is still being written to the browser's
    // storage: a reload before it is done loses it (the browser aborts the write).
    saving: function () {
      var s = window.Module && Module.engineStorage;
      return !!(s && (s.saving || s.again));
    },
    probe: probe,
    // With hold=1 in the URL the game runs only the frames a test asks for:
    // step(n) grants n more (1/60 s each, up to speed= of them a display
    // frame, the last drawn) and resolves once they have run, so that a
    // test's taps land in the frames it means however slow the machine.
    // Rejects when the game is not held.
    step: function (frames) {
      function owed(n) {
        return window.Module && Module.calledRun ? Module.ccall('pelmora_step', 'number', ['number'], [n]) : -1;
      }
      if (owed(Math.max(0, frames | 0)) < 0) return Promise.reject(new Error('the game is not running held (hold=1)'));
      return new Promise(function (done) {
        // A game that stopped runs no more frames: its message is the answer.
        (function wait() { if (owed(0) <= 0 || window.pelmora.error) done(); else requestAnimationFrame(wait); })();
      });
    },
    layout: function () {
      var px = probe('layout');
      if (!px) return null;
      var nodes = {};
      for (var k in px.nodes) nodes[k] = toCss(px.frame, px.nodes[k]);
      return { viewport: { width: window.innerWidth, height: window.innerHeight },
               visible: toCss(px.frame, px.visible), design: toCss(px.frame, px.design), nodes: nodes };
    },
  };

  // --- the page never scrolls, zooms or opens a menu -------------------------
  ['touchmove', 'gesturestart', 'gesturechange', 'dblclick', 'contextmenu'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });
  document.addEventListener('touchstart', function (e) { if (e.touches.length > 1) e.preventDefault(); },
                            { passive: false });
  window.addEventListener('error', function (e) {
    if (!window.pelmora.ready) fail('stopped-starting', String(e.message || e.error));
    // A fault of the program itself once it runs (a trap of the wasm): its
    // state can no longer be trusted, and a frame loop that met it runs no
    // more, so the game stops and the page says so instead of showing a
    // canvas that stands still for ever.
    else if (typeof WebAssembly === 'object' && e.error instanceof WebAssembly.RuntimeError) {
      if (window.Module && Module.pauseMainLoop) Module.pauseMainLoop();
      fail('stopped', String(e.error.message || e.error));
    }
  });

  // --- touches beside the column -----------------------------------------------
  // On a screen wider than the game's portrait column the margins are the
  // page's, not the canvas's: a touch or click there is handed to the game,
  // which takes it as a touch of its screen where no button is (the point
  // its tap keys use), and follows it as it moves. A tap beside the column
  // is a jump, and never presses the sound button at the column's edge.
  var margin = null;  // the pointer that holds a touch beside the column
  function besideColumn(e) {
    return window.pelmora.ready && (e.target === stage || e.target === document.body ||
                                    e.target === document.documentElement);
  }
  function toGame(phase, e) {
    if (!window.Module || !Module._engine_page_touch) return;
    var rect = canvas.getBoundingClientRect();
    Module._engine_page_touch(phase, e.clientX - rect.left, e.clientY - rect.top);
  }
  document.addEventListener('pointerdown', function (e) {
    if (margin !== null || !besideColumn(e) || (e.pointerType === 'mouse' && e.button !== 0)) return;
    margin = e.pointerId;
    e.preventDefault();
    toGame(0, e);
  });
  document.addEventListener('pointermove', function (e) { if (e.pointerId === margin) toGame(1, e); });
  document.addEventListener('pointerup', function (e) {
    if (e.pointerId !== margin) return;
    margin = null;
    toGame(2, e);
  });
  document.addEventListener('pointercancel', function (e) {
    if (e.pointerId !== margin) return;
    margin = null;
    toGame(3, e);
  });

  // --- the pictures that come after the first frame ---------------------------
  // A picture set's "later" package (files.json names it and its files) holds
  // what the first level does not need: level 2's sheets, a third of the
  // set's bytes. It is fetched in the background once the first frame is
  // drawn and the page is idle, ahead of the other sets, and put into the
  // game's file system; a game that asks for one of its files sooner (a saved
  // level 2, level=2, level 1 won fast) has it fetched at once and waits
  // behind the loading bar (Module.pageWant, asked by the back end every
  // display frame while it waits). A package is written whole, so that a
  // sheet's description there means its picture is too.
  var laterSet = null;   // { name, files, state: null/'fetching'/'here'/'failed'/'never', wanted, job }
  var preloaded = {};    // package data by name, for the packager's script
  var keepLater = null;  // keeps fetched files for offline play once the first visit's are kept

  function fetchLaterSet(low) {
    var set = files.packages[laterSet.name];
    laterSet.state = 'fetching';
    window.pelmora.laterPictures = 'fetching';
    laterSet.job = Promise.all([load(set.data, false, low), load(set.js, true, low)]).then(function (got) {
      preloaded[set.data] = got[0];
      runScript(set.js, got[1]);  // writes every file at once: the program runs already
      laterSet.state = 'here';
      window.pelmora.laterPictures = 'here';
      var mine = {};
      [wireName(set.data), wireName(set.js)].forEach(function (f) { mine[f] = fetched[f]; });
      if (keepLater) keepLater(mine);
    }, function (error) {
      laterSet.failure = error;
      window.pelmora.laterPictures = 'failed';
      // Asked for by a game that waits: it will not come, and the player is
      // told what is missing. In the background: tried again when asked for.
      laterSet.state = laterSet.wanted ? 'never' : 'failed';
      if (laterSet.wanted) {
        var names = laterSet.files.map(function (f) { return f.slice(f.lastIndexOf('/') + 1); }).join(', ');
        var detail = names + ' (' + (error && error.detail || error && error.message || error) + ')';
        fail(error && error.unreachable ? 'pictures-need-network' : (error && error.key || 'file-failed'), detail);
      }
    }).then(function () { showWaiting(); });
    return laterSet.job;
  }

  function showWaiting() {
    var waiting = !!laterSet && laterSet.wanted && laterSet.state === 'fetching';
    window.pelmora.waitingForPictures = waiting;
    if (failed) return;
    if (waiting) {
      var set = files.packages[laterSet.name];
      total = wireBytes(set.data, set.bytes) + wireBytes(set.js, set.jsBytes);
      progress();
      loading.style.display = 'flex';
    } else if (window.pelmora.ready) {
      loading.style.display = 'none';
    }
  }

  // The back end's question: each of `missing` (the paths a file may be at)
  // is not in the file system. 'coming' while it is fetched, 'never' when it
  // will not come (the player has been told) or no package holds it (the
  // game names it when it fails to read it).
  function want(missing) {
    var ours = laterSet && missing.every(function (paths) {
      return paths.some(function (p) { return laterSet.files.indexOf(p) >= 0; });
    });
    if (!ours || laterSet.state === 'never') return 'never';
    if (laterSet.state === 'here') return 'never';  // written, yet a file is not there: the game names it
    if (!laterSet.wanted) {
      laterSet.wanted = true;
      done = {};  // the bar counts these files alone (a fetch under way gives its bytes again)
      if (laterSet.state !== 'fetching') fetchLaterSet(false);
      showWaiting();
    }
    return 'coming';
  }

  // --- start -----------------------------------------------------------------
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('no-wasm');
    return;
  }
  if (typeof fetch !== 'function' || typeof Promise !== 'function') {
    fail('too-old');
    return;
  }

  var params = pageParameters();
  var wanted = pictureSetFor(frameHeight());
  window.pelmora.pictureSetWanted = wanted;

  var offline = window.pelmoraOffline || { start: function () { return Promise.resolve(true); },
                                          started: function () {},
                                          keep: function () { return Promise.resolve(); },
                                          keepMore: function () { return Promise.resolve(); },
                                          cached: function () { return Promise.resolve([]); },
                                          fetchLater: function (names) {
                                            return Promise.resolve({ kept: [], failed: names });
                                          },
                                          whenIdle: function (go) { setTimeout(go, 1000); } };
  var files;
  function setFiles(name) {
    var set = files.packages[name];
    return set ? [wireName(set.data), wireName(set.js)] : [];
  }
  // The set to play with: the wanted one when the cache has it or the
  // network gives it; else the best one the cache has; else there is none,
  // and the player is told that the game needs the network once.
  function choosePictures() {
    var order = [wanted].concat(fallbacksFor(wanted));
    var names = [];
    order.forEach(function (set) { names = names.concat(setFiles(set)); });
    return offline.cached(files.version, names).then(function (inCache) {
      var whole = order.filter(function (set) {
        return setFiles(set).every(function (f) { return inCache.indexOf(f) >= 0; });
      });
      return { first: whole.indexOf(wanted) >= 0 ? wanted : null, cached: whole };
    });
  }
  function loadAll(pictures) {
    var set = files.packages[pictures];
    var common = files.packages.common;
    total = wireBytes(files.program.js.file, files.program.js.bytes) +
            wireBytes(files.program.wasm.file, files.program.wasm.bytes) +
            wireBytes(common.data, common.bytes) + wireBytes(common.js, common.jsBytes) +
            wireBytes(set.data, set.bytes) + wireBytes(set.js, set.jsBytes);
    done = {};
    var taps = 'taps' in params ? tapsFile(params.taps) : Promise.resolve(null);
    return Promise.all([
      load(files.program.wasm.file, false), load(files.program.js.file, true),
      load(common.data, false), load(common.js, true),
      load(set.data, false), load(set.js, true), taps,
    ]);
  }

  offline.start().then(function () {
    return fetchFile('files.json', false).catch(function (error) {
      // Not even the list of files: nothing was ever kept here, and no network.
      if (error.unreachable) throw problem('needs-network', error.detail);
      throw error;
    });
  }).then(function (buffer) {
    fetched['files.json'] = buffer;
    files = JSON.parse(new TextDecoder().decode(buffer));
    gz = files.gz || {};
    window.pelmora.version = files.version || null;
    if (!files.packages.common) throw problem('file-missing', 'files.json: common');
    SETS.forEach(function (set) { if (!files.packages[set]) throw problem('file-missing', 'files.json: ' + set); });
    return choosePictures();
  }).then(function (choice) {
    var pictures = choice.first || wanted;
    return loadAll(pictures).then(function (got) { return { pictures: pictures, got: got }; }, function (error) {
      // Offline, or the server gone, without the set for this screen: play
      // with the best one the cache has.
      var other = choice.cached.filter(function (set) { return set !== pictures; })[0];
      if (!error.unreachable) throw error;
      if (!other) throw problem('needs-network', error.detail);
      console.warn('pelmora: ' + pictures + ' cannot be had (' + error.detail + '); playing with ' + other);
      return loadAll(other).then(function (got) { return { pictures: other, got: got }; });
    });
  }).then(function (loaded) {
    if (leaving()) return;  // some of these may be the new build's: the new page runs them
    var pictures = loaded.pictures;
    var got = loaded.got;
    var set = files.packages[pictures];
    var common = files.packages.common;
    window.pelmora.pictureSet = pictures;
    offline.started();  // every file is here: a new build may take over now
    preloaded[common.data] = got[2];
    preloaded[set.data] = got[4];
    laterSet = set.later && files.packages[set.later]
      ? { name: set.later, files: files.packages[set.later].files || [], state: null, wanted: false } : null;
    var parameters = {};
    for (var k in params) parameters[k] = params[k];
    delete parameters.taps;
    if (got[6] !== null) parameters.taps = got[6];  // the file's text in place of its URL
    parameters.pictures = pictures;  // the only set the game has
    window.Module = {
      canvas: canvas,
      wasmBinary: got[0],
      pageParameters: parameters,
      getPreloadedPackage: function (name) {
        var buffer = preloaded[name];
        delete preloaded[name];
        return buffer;
      },
      locateFile: function (path) { return path; },
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      setStatus: function () {},
      onAbort: function (what) { fail('stopped', String(what)); },
      // The back end names what the player reads by its key in texts.js.
      pageFail: function (key, detail) { fail(key, detail); },
      pageNotice: notice,
      pageWant: want,
      pageStarted: function () {
        requestAnimationFrame(function () {
          loading.style.display = 'none';
          window.pelmora.firstFrameMs = performance.now();  // since the navigation started
          window.pelmora.ready = true;
          // Kept for the next start without a network, once the game runs.
          // Then, in the background, this set's pictures for later (level
          // 2's), then the sets of the other screen shapes, with theirs, and
          // everything the manifest names (the icons of an installed game).
          offline.keep(files.version, fetched).then(function () {
            window.pelmora.kept = true;
            keepLater = function (more) { offline.keepMore(files.version, more); };
            return new Promise(function (go) { offline.whenIdle(go); });
          }).then(function () {
            if (!laterSet) return null;
            if (laterSet.state === null || laterSet.state === 'failed') fetchLaterSet(true);
            return laterSet.job.catch(function () {});
          }).then(function () {
            var rest = [];
            SETS.forEach(function (other) {
              if (other === pictures) return;
              rest = rest.concat(setFiles(other));
              if (files.packages[other].later) rest = rest.concat(setFiles(files.packages[other].later));
            });
            return manifestFiles().then(function (named) { return offline.fetchLater(rest.concat(named)); });
          }).then(function (result) { window.pelmora.later = result; });
        });
      },
    };
    runScript(common.js, got[3]);
    runScript(set.js, got[5]);
    runScript(files.program.js.file, got[1]);
  }).catch(failWith);
})();
