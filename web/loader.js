// The page's loader: checks the browser, picks the picture set for the
// screen, fetches the program and its data with a progress bar, and starts
// the game. It also offers the test hooks (window.pelmora) and turns every
// failure into a message on the page instead of a frozen one.
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var bar = document.querySelector('#bar div');
  var failed = false;

  function fail(text) {
    if (failed) return;
    failed = true;
    console.error('pelmora: ' + text);
    loading.style.display = 'none';
    var box = document.getElementById('message');
    box.querySelector('p').textContent = text;
    box.style.display = 'flex';
    if (window.pelmora) window.pelmora.error = text;
  }

  var noticeTimer = 0;
  function notice(text) {
    var box = document.getElementById('notice');
    box.textContent = text;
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
  function load(name, asText) {
    var wire = wireName(name);
    return fetchFile(wire, false).then(function (buffer) {
      fetched[wire] = buffer;
      if (wire === name) return asText ? new TextDecoder().decode(buffer) : buffer;
      var plain = new Response(new Blob([buffer]).stream().pipeThrough(new DecompressionStream('gzip')));
      return (asText ? plain.text() : plain.arrayBuffer()).catch(function (error) {
        throw new Error('The file ' + wire + ' is damaged (' + (error && error.message || error) +
                        '). Reload the page.');
      });
    });
  }

  function fetchFile(name, asText) {
    return fetch(name, { cache: 'no-cache' }).then(function (response) {
      if (!response.ok) throw new Error('The file ' + name + ' could not be loaded from the server (' +
                                        response.status + ' ' + response.statusText + ').');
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
      });
    }, function (error) {
      throw new Error('The file ' + name + ' could not be loaded (' + (error && error.message || error) +
                      '). Check the connection and reload the page.');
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

  function runScript(name, text) {
    var script = document.createElement('script');
    script.textContent = text + '\n//# sourceURL=' + name;
    document.body.appendChild(script);
  }

  // --- the test hooks --------------------------------------------------------
  function probe(name) {
    if (!window.Module || !Module.calledRun || !Module.ccall) return null;
    return JSON.parse(Module.ccall('pelmora_probe', 'string', ['string'], [name]));
  }
  function toCss(frame, r) {
    var rect = canvas.getBoundingClientRect();
    var sx = rect.width / frame.width;
    var sy = rect.height / frame.height;
    return { x: rect.left + r.x * sx, y: rect.top + r.y * sy, width: r.width * sx, height: r.height * sy };
  }
  window.pelmora = {
    ready: false,         // true once the first frame is drawn
    error: null,          // the message shown instead of the game, if any
    pictureSetFor: pictureSetFor,
    pictureSet: null,
    version: null,        // the build's version (files.json), the name of its offline cache
    kept: false,          // true once this visit's files are kept for offline play
    state: function () { return probe('state'); },
    // Whether a change of the settings is still being written to the browser's
    // storage: a reload before it is done loses it (the browser aborts the write).
    saving: function () {
      var s = window.Module && Module.pelmoraStorage;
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
        (function wait() { if (owed(0) <= 0) done(); else requestAnimationFrame(wait); })();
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
    if (!window.pelmora.ready) fail('The game stopped while starting: ' + (e.message || e.error));
  });

  // --- start -----------------------------------------------------------------
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run Pelmora: it has no WebAssembly. Please open the page in a current ' +
         'browser (Chrome, Firefox, Safari or Edge).');
    return;
  }
  if (typeof fetch !== 'function' || typeof Promise !== 'function') {
    fail('This browser is too old to run Pelmora. Please open the page in a current browser.');
    return;
  }

  var params = pageParameters();
  var pictures = pictureSetFor(frameHeight());
  window.pelmora.pictureSet = pictures;

  var offline = window.pelmoraOffline || { start: function () { return Promise.resolve(true); },
                                          started: function () {},
                                          keep: function () { return Promise.resolve(); } };
  var files;
  offline.start().then(function () {
    return fetchFile('files.json', false);
  }).then(function (buffer) {
    fetched['files.json'] = buffer;
    files = JSON.parse(new TextDecoder().decode(buffer));
    gz = files.gz || {};
    window.pelmora.version = files.version || null;
    var set = files.packages[pictures];
    var common = files.packages.common;
    if (!set || !common) throw new Error('The file files.json names no package ' + pictures + '.');
    total = wireBytes(files.program.js.file, files.program.js.bytes) +
            wireBytes(files.program.wasm.file, files.program.wasm.bytes) +
            wireBytes(common.data, common.bytes) + wireBytes(common.js, common.jsBytes) +
            wireBytes(set.data, set.bytes) + wireBytes(set.js, set.jsBytes);
    var taps = 'taps' in params ? tapsFile(params.taps) : Promise.resolve(null);
    return Promise.all([
      load(files.program.wasm.file, false), load(files.program.js.file, true),
      load(common.data, false), load(common.js, true),
      load(set.data, false), load(set.js, true), taps,
    ]).then(function (got) {
      offline.started();  // every file is here: a new build may take over now
      var data = {};
      data[common.data] = got[2];
      data[set.data] = got[4];
      var parameters = {};
      for (var k in params) parameters[k] = params[k];
      delete parameters.taps;
      if (got[6] !== null) parameters.taps = got[6];  // the file's text in place of its URL
      parameters.pictures = pictures;  // the only set the game has
      window.Module = {
        canvas: canvas,
        wasmBinary: got[0],
        pelmoraParameters: parameters,
        getPreloadedPackage: function (name) {
          var buffer = data[name];
          delete data[name];
          return buffer;
        },
        locateFile: function (path) { return path; },
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
        setStatus: function () {},
        onAbort: function (what) { fail('The game stopped: ' + what); },
        pelmoraFail: fail,
        pelmoraNotice: notice,
        pelmoraStarted: function () {
          requestAnimationFrame(function () {
            loading.style.display = 'none';
            window.pelmora.firstFrameMs = performance.now();  // since the navigation started
            window.pelmora.ready = true;
            // Kept for the next start without a network, once the game runs.
            offline.keep(files.version, fetched).then(function () { window.pelmora.kept = true; });
          });
        },
      };
      runScript(common.js, got[3]);
      runScript(set.js, got[5]);
      runScript(files.program.js.file, got[1]);
    });
  }).catch(function (error) { fail(error && error.message || String(error)); });
})();
