// The browser suite's harness: one API for every test, whatever the engine.
// run.mjs runs every tests/web/*.test.mjs once per engine (chromium, firefox,
// webkit), each engine in a process of its own and its files all at once
// (each file with its own browser and servers: give screenshots names of
// their own); a test is written once and names the engines it runs on.
// lib/engines/ holds one adapter per engine.
//
// A test file:
//
//   import assert from 'node:assert/strict';
//   import { RUNNING, centre, phone, test, useSite } from './lib/harness.mjs';
//
//   const site = useSite();  // serves the built site to this file's tests
//
//   test('a tap on Start starts the run', { engines: ['chromium', 'firefox', 'webkit'] }, async () => {
//     const tab = await site.tab(phone);               // a fresh profile, closed after the test
//     await tab.open({ seed: 4, level: 1, hold: 1 });  // hold: the game runs only the frames we step
//     await tab.stepUntil((s) => s.frames >= 130, 'the fade-in to end');  // it takes no input
//     await tab.tap(centre(await tab.node('start_button')));
//     const s = await tab.stepUntil((s, r) => s.state === r, 'the run to start', { arg: RUNNING });
//     assert.equal(s.taps, 0);
//     await tab.screenshot('started');                 // screenshots/<engine>/started.png
//     await tab.noProblems();                          // no console error, exception or failed request
//   });
//
// Tests
//   test(name, { engines, needs, timeout }, fn)  a node:test test for each engine named in `engines`
//       (default: all three). An engine whose driver cannot do what `needs` names ('restart': a
//       browser restarted on the same profile; 'pages': a second page beside the first) reports
//       the test as skipped, saying why. describe(name, { engines }, fn) groups tests alike.
//   engine: the engine of this run; ENGINES: all three.
//
// Devices: { width, height, scale, touch, mobile } in CSS pixels; `phone` (390 x 844 at 3x,
//   touch), `desktop` (1280 x 720, mouse and keys), device(width, height, scale, { touch }).
//   WebKitGTK scales by whole numbers only: a device at 2.625x is shown there at 3x.
//
// The site: useSite() gives
//   site.url                 the file's shared server (the site, and the fixtures under /_test/)
//   site.tab(device, opts)   a tab on a fresh profile. opts: lang ('zh-CN': a browser of that
//                            language), profile (a folder from site.profile(): a browser on it, to
//                            restart on it later; the tab's close() closes that browser), server
//                            (load from another server), before (a function run in the page
//                            before any of its scripts, e.g. one that takes IndexedDB away),
//                            missing (a RegExp: the server answers 404 for those paths)
//   site.server(opts)        a server of its own (a new origin: fresh storage): root (another
//                            built site), sent (an array that collects { path, bytes } served),
//                            before, missing as above, held (a RegExp: those paths are answered
//                            only once the server's release() is called; heldPaths lists the
//                            ones asked for); closed after the file, or by close()
//   site.profile()           a new, empty profile folder
//   nativePlan(level, seed)  the native autopilot's plan: { taps (its URL), result (the native
//                            end state, as pelmora-sim prints it) }
//   faults                   functions for `before`: noWebAssembly, and storage['no IndexedDB'],
//                            ['IndexedDB that throws'], ['IndexedDB that refuses to open']
//
// A tab (every wait below fails with what it waited for and the last state seen):
//   open(params)             loads the page with these URL parameters (seed, level, taps, speed,
//                            hold...) and waits until the game has a state; returns it
//   visit(params)            loads it without waiting for the game (a page that shows a message)
//   reload()                 the same page again, waiting for the game
//   state(), layout()        window.pelmora.state() and .layout() (boxes in CSS pixels)
//   step(frames)             a held page (hold=1) runs that many more frames of 1/60 s
//   stepUntil(pred, what, { frames, every, arg })
//                            steps a held page `every` (4) frames at a time until pred(state, arg)
//                            holds, at most `frames` (1200) frames; returns that state. pred runs
//                            in the page: it sees only its arguments (pass the rest as arg). What a
//                            test checks then happened in game frames, never in wall time: a
//                            busy machine changes nothing
//   until(pred, what, { timeout, arg })
//                            polls the state of a page that runs on its own (a loading page,
//                            a replay at fixed frames) until pred(state, arg); `timeout` is a
//                            safety net, never a measure of speed
//   waitFor(fn, what, { timeout, arg, reloading })  the same for any fn(arg) run in the page;
//                            with `reloading`, a question that finds no page (it is
//                            loading again) counts as not yet
//   displayFrames(n)         lets n display frames of the page pass (what "nothing ran meanwhile"
//                            is checked over)
//   node(name), gone(name)   a layout node's box once it is on screen / once it is not (a held
//                            page is stepped meanwhile)
//   tap(point)               a touch where the device has touch and the driver can touch (in
//                            webkit the mouse, said in the test's output); click(point) the mouse
//   key(name)                'Space', 'ArrowUp', 'Enter' or 'Escape', pressed and released
//   screenshot(name)         screenshots/<engine>/<name>.png
//   evaluate(fn, ...args)    fn run in the page (it sees nothing of the test's scope)
//   offline()                no network: the browser offline where the driver can, and the tab's
//                            server closed in every engine; returns whether the browser went offline
//   problems, noProblems()   what went wrong in the tab so far; noProblems() asserts there was none
//   raw                      ESCAPE HATCH: the engine's own driver object (a puppeteer Page in
//                            chromium and firefox, a selenium WebDriver in webkit). A test that
//                            uses it names only the engines whose driver it speaks.
//   close()                  done by the harness after each test; call it to close one earlier
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import * as nodeTest from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { ENGINES, adapters } from './engines/index.mjs';
import { serve } from './server.mjs';

export { ENGINES };

export const READY = 'GAME_STATE_READY';
export const RUNNING = 'GAME_STATE_RUNNING';

export const phone = { width: 390, height: 844, scale: 3, touch: true, mobile: true };
export const desktop = { width: 1280, height: 720, scale: 1, touch: false, mobile: false };
export const device = (width, height, scale, { touch = true, mobile = touch } = {}) =>
  ({ width, height, scale, touch, mobile });

// A wall-clock limit only for what no frame count can bound (a browser
// starting, the page loading): generous, so that a busy machine is no failure.
const LOAD_TIMEOUT = 180000;
const WAIT_TIMEOUT = 120000;

const setting = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: start the suite with tests/web/run.mjs`);
  return value;
};

export const engine = process.env.PELMORA_BROWSER ?? 'chromium';
const adapter = adapters[engine];
if (!adapter) throw new Error(`PELMORA_BROWSER=${engine} is none of ${ENGINES.join(', ')}`);

export const out = setting('PELMORA_WEB_TEST_OUT');
export const shots = path.join(out, 'screenshots', engine);
export const work = path.join(out, engine);
export const fixtures = path.join(work, 'fixtures');
for (const dir of [shots, fixtures]) fs.mkdirSync(dir, { recursive: true });

const started = (s) => typeof s.state === 'string' && s.state !== '';

// --- tests --------------------------------------------------------------------

// The test that runs now: its context (for notes in its output) and what it
// opened (closed once it is done).
let current = null;

function forThisEngine(options) {
  const { engines = ENGINES, needs = [], ...rest } = options;
  for (const e of engines) if (!adapters[e]) throw new Error(`no engine ${e} (${ENGINES.join(', ')})`);
  if (!engines.includes(engine)) return null;
  const why = needs.map((n) => adapter.cannot[n]).filter(Boolean);
  if (why.length) rest.skip = `${engine}: ${why.join('; ')}`;
  return rest;
}

export function test(name, options, fn) {
  if (typeof options === 'function') [options, fn] = [{}, options];
  const opts = forThisEngine(options);
  if (!opts) return;
  nodeTest.test(name, opts, async (t) => {
    current = { t, open: [], notes: new Set() };
    const mine = current;
    try {
      await fn(t);
    } finally {
      current = null;
      for (const thing of mine.open.reverse()) await thing.close().catch(() => {});
    }
  });
}

export function describe(name, options, fn) {
  if (typeof options === 'function') [options, fn] = [{}, options];
  const opts = forThisEngine(options);
  if (opts) nodeTest.describe(name, opts, fn);
}

// Says something about how this engine ran the test, once per test.
function note(text) {
  if (!current || current.notes.has(text)) return;
  current.notes.add(text);
  current.t.diagnostic(text);
}

// --- the site ------------------------------------------------------------------

export function useSite() {
  const site = { engine, cannot: adapter.cannot };
  const servers = [];
  let shared = null;  // the file's browser, started by its first tab

  const makeServer = async ({ root, sent, before, missing, held, scripts = [] } = {}) => {
    const server = await serve({
      site: root ?? setting('PELMORA_WEB_SITE'), extra: fixtures, sent, missing, held,
      scripts: [...(adapter.pageScripts ?? []), ...scripts, ...(before ? [`(${before})();`] : [])],
    });
    servers.push(server);
    return server;
  };
  // The engine's version, for the run's table (some know it only once a page is open).
  const recordVersion = (version) => {
    const file = path.join(work, 'version.txt');
    if (version && !fs.existsSync(file)) fs.writeFileSync(file, `${version}\n`);
  };
  const launch = (options) => adapter.launch({ ...options, work });

  nodeTest.before(async () => {
    site.shared = await makeServer();
    site.url = site.shared.url;
  });
  nodeTest.after(async () => {
    await shared?.close();
    for (const s of servers) await s.close();
  });

  site.server = (options) => makeServer(options);
  site.profile = () => fs.mkdtempSync(path.join(work, 'profile-'));

  site.tab = async (dev, { lang, profile, server, before, missing } = {}) => {
    const closers = [];
    let own = server;
    if (before || missing) {
      own = await makeServer({ before, missing });
      closers.push(() => own.close());
    }
    own ??= site.shared;
    let browser;
    if (lang || profile) {
      browser = await launch({ lang, profile });
      closers.push(() => browser.close());
    } else {
      shared ??= await launch({});
      browser = shared;
    }
    if (!Number.isInteger(dev.scale) && adapter.cannot.scale) note(adapter.cannot.scale);
    const problems = [];
    let driver;
    try {
      driver = await browser.tab(dev, problems);
      recordVersion(browser.version);
    } catch (e) {
      for (const c of closers.reverse()) await c();
      throw e;
    }
    const tab = new Tab({ driver, device: dev, server: own, problems, closers });
    current?.open.push(tab);
    return tab;
  };
  return site;
}

export function nativePlan(level, seed) {
  const taps = path.join(fixtures, `level${level}-seed${seed}.txt`);
  const stdout = execFileSync(setting('PELMORA_SIM'), [
    'play', '--level', String(level), '--seed', String(seed), '--autopilot', '--save-taps', taps,
  ], { encoding: 'utf8' });
  const result = JSON.parse(stdout.trim().split('\n').pop());
  return { taps: `/_test/${path.basename(taps)}`, result };
}

// --- a tab ----------------------------------------------------------------------

// Runs in the page: steps a held game `every` frames at a time until `pred`
// holds for what `view` reads (the state or the layout), at most `budget` frames.
async function stepInPage(source, arg, budget, every, view) {
  const pred = new Function(`return (${source});`)();
  const read = () => (view === 'layout' ? window.pelmora.layout() : window.pelmora.state());
  let stepped = 0;
  for (;;) {
    const seen = read();
    if (window.pelmora.error) {
      const detail = window.pelmora.errorDetail;
      return { error: window.pelmora.error + (detail ? ` (${detail})` : ''), stepped, seen };
    }
    let holds;
    try {
      holds = seen && pred(seen, arg);
    } catch (e) {
      return { broken: String(e && e.message || e), stepped, seen };
    }
    if (holds) return { done: true, stepped, seen };
    if (stepped >= budget) return { done: false, stepped, seen };
    const n = Math.min(every, budget - stepped);
    await window.pelmora.step(n);
    stepped += n;
  }
}

const hasBox = (layout, name) => {
  const b = layout.nodes && layout.nodes[name];
  return !!(b && b.width > 0 && b.height > 0);
};

class Tab {
  constructor({ driver, device: dev, server, problems, closers }) {
    this.driver = driver;
    this.device = dev;
    this.server = server;
    this.problems = problems;
    this.closers = closers;
    this.held = false;
    this.logSeen = server.log.length;
  }

  get raw() { return this.driver.raw; }
  get url() { return this.server.url; }

  address(params) {
    const query = new URLSearchParams(params).toString();
    return `${this.server.url}/${query ? `?${query}` : ''}`;
  }

  async visit(params = {}) {
    this.held = String(params.hold ?? '') === '1';
    await this.driver.goto(this.address(params));
  }

  async open(params = {}) {
    await this.visit(params);
    return this.until(started, 'the game to start', { timeout: LOAD_TIMEOUT });
  }

  async reload() {
    await this.driver.reload();
    return this.until(started, 'the game to start again after a reload', { timeout: LOAD_TIMEOUT });
  }

  evaluate(fn, ...args) { return this.driver.evaluate(fn, ...args); }
  state() { return this.evaluate(() => window.pelmora.state()); }
  async layout() { return (await this.evaluate(() => (window.pelmora && window.pelmora.layout ? window.pelmora.layout() : null))) ?? {}; }

  async until(pred, what, { timeout = WAIT_TIMEOUT, arg } = {}) {
    const end = Date.now() + timeout;
    let last;
    for (;;) {
      const seen = await this.evaluate(() => ({
        state: window.pelmora && window.pelmora.state ? window.pelmora.state() : null,
        error: window.pelmora ? window.pelmora.error : null,
        detail: window.pelmora ? window.pelmora.errorDetail : null,
      }));
      if (seen.error) {
        assert.fail(`the page shows an error while waiting for ${what}: ${seen.error}` +
                    (seen.detail ? ` (${seen.detail})` : ''));
      }
      last = seen.state;
      if (last && pred(last, arg)) return last;
      if (Date.now() > end) {
        assert.fail(`timed out after ${timeout / 1000} s waiting for ${what}; last state: ${JSON.stringify(last)}`);
      }
      await sleep(100);
    }
  }

  // Lets `n` of the page's display frames pass (a page that shows runs its
  // animation frames whether or not the game steps in them).
  async displayFrames(n) {
    await this.evaluate((count) => new Promise((done) => {
      let left = count;
      (function next() { if (--left <= 0) done(); else requestAnimationFrame(next); })();
    }), n);
  }

  async waitFor(fn, what, { timeout = WAIT_TIMEOUT, arg, reloading = false } = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, arg).catch((e) => {
        if (reloading) return null;
        throw e;
      });
      if (value) return value;
      if (Date.now() > end) assert.fail(`timed out after ${timeout / 1000} s waiting for ${what}`);
      await sleep(100);
    }
  }

  requireHeld(what) {
    if (!this.held) throw new Error(`${what} needs a held page: open it with hold: 1`);
  }

  async step(frames) {
    this.requireHeld('step()');
    await this.evaluate((n) => window.pelmora.step(n), frames);
  }

  async stepUntil(pred, what, { frames = 1200, every = 4, arg, view = 'state' } = {}) {
    this.requireHeld('stepUntil()');
    // In pieces, so that no one call into the page runs for long.
    let left = frames;
    for (;;) {
      const piece = Math.min(left, 240);
      const r = await this.evaluate(stepInPage, pred.toString(), arg ?? null, piece, every, view);
      if (r.error) assert.fail(`the page shows an error while waiting for ${what}: ${r.error}`);
      if (r.broken) {
        throw new Error(`the test for ${what} failed in the page (${r.broken}): it runs there and sees ` +
                        'only its arguments (state, arg); pass what it needs as arg');
      }
      if (r.done) return r.seen;
      left -= r.stepped;
      if (left <= 0) {
        assert.fail(`${what} did not happen within ${frames} frames; last ${view}: ${JSON.stringify(r.seen)}`);
      }
    }
  }

  async node(name, { frames = 600, timeout = WAIT_TIMEOUT } = {}) {
    if (this.held) {
      const l = await this.stepUntil(hasBox, `${name} to be on screen`, { frames, arg: name, view: 'layout' });
      return l.nodes[name];
    }
    const end = Date.now() + timeout;
    for (;;) {
      const l = await this.layout();
      if (hasBox(l, name)) return l.nodes[name];
      if (Date.now() > end) assert.fail(`no ${name} on screen after ${timeout / 1000} s`);
      await sleep(100);
    }
  }

  async gone(name, { frames = 600, timeout = WAIT_TIMEOUT } = {}) {
    if (this.held) {
      await this.stepUntil((l, n) => !(l.nodes && l.nodes[n]), `${name} to leave the screen`,
                          { frames, arg: name, view: 'layout' });
      return;
    }
    const end = Date.now() + timeout;
    while ((await this.layout()).nodes?.[name]) {
      if (Date.now() > end) assert.fail(`${name} still on screen after ${timeout / 1000} s`);
      await sleep(100);
    }
  }

  async tap(point, y) {
    const p = typeof point === 'number' ? { x: point, y } : point;
    if (this.device.touch && !this.driver.touch) note(adapter.cannot.touch);
    await this.driver.tap(p.x, p.y);
  }

  async click(point, y) {
    const p = typeof point === 'number' ? { x: point, y } : point;
    await this.driver.click(p.x, p.y);
  }

  key(name) { return this.driver.key(name); }

  screenshot(name) {
    const file = path.join(shots, `${name}.png`);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    return this.driver.screenshot(file);
  }

  async offline() {
    const browser = await this.driver.offline();
    if (!browser) note(adapter.cannot.offline);
    await this.server.close();
    return browser;
  }

  // What went wrong so far, with what the page's recorder and the server saw
  // where the driver itself reports neither.
  async collect() {
    await this.driver.collect();
    if (adapter.seesResponses === false) {
      for (const line of this.server.log.slice(this.logSeen)) this.problems.push(`HTTP ${line}`);
      this.logSeen = this.server.log.length;
    }
  }

  async noProblems() {
    await this.collect();
    assert.deepEqual(this.problems, [], 'the page reported errors');
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    try {
      await this.driver.close();
    } finally {
      for (const c of this.closers.reverse()) await c();
    }
  }
}

// Faults a browser may have, for site.tab(device, { before: ... }): each runs
// in the page before any of its scripts.
export const faults = {
  noWebAssembly: () => { delete window.WebAssembly; },
  // Storage refused: none at all, one that throws when touched, one that
  // refuses to open (a full quota; on the prototype, since WebKit may drop
  // what is set on the indexedDB object itself when it collects its wrapper).
  storage: {
    'no IndexedDB': () => { Object.defineProperty(window, 'indexedDB', { value: undefined }); },
    'IndexedDB that throws': () => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('denied', 'SecurityError'); } });
    },
    'IndexedDB that refuses to open': () => {
      IDBFactory.prototype.open = () => { throw new DOMException('no room', 'QuotaExceededError'); };
    },
  },
};

export const centre = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

export function insideViewport(box, viewport, what) {
  const ok = box && box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width + 0.5 &&
    box.y + box.height <= viewport.height + 0.5;
  assert.ok(ok, `${what} ${JSON.stringify(box)} is not inside the viewport ${viewport.width} x ${viewport.height}`);
}
