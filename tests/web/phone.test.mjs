// The page as a phone holds it: every device class shows the whole game
// with nothing cut off; a first visit stays inside its byte budget; after one
// visit the game starts with no network, and a new build replaces the old
// one whole; a hidden page runs no frames. A test that counts what a server
// sends, or that takes a server away, has a server of its own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { RUNNING, READY, centre, describe, device, engine, insideViewport, nativePlan, test, useSite } from './lib/harness.mjs';

const site = useSite();
const built = process.env.PELMORA_WEB_SITE;
const seal = fileURLToPath(new URL('../../tools/web/seal.py', import.meta.url));
const swTemplate = fileURLToPath(new URL('../../web/sw.js', import.meta.url));

const devices = {
  'phone 360x800 3x': device(360, 800, 3),
  'phone 390x844 3x': device(390, 844, 3),
  'phone 412x915 2.625x': device(412, 915, 2.625),
  'tablet 768x1024 2x': device(768, 1024, 2),
  'desktop 1280x720': device(1280, 720, 1, { touch: false }),
};

const near = (a, b, what) => assert.ok(Math.abs(a - b) <= 1, `${what}: ${a} is not ${b}`);

describe('every device class', () => {
  for (const [name, dev] of Object.entries(devices)) {
    test(`${name}: the tip dialog, a run and the message dialog lie wholly on the screen`, async () => {
      const tab = await site.tab(dev);
      const file = `devices/${name.replace(/[^a-z0-9.]+/gi, '-')}`;
      await tab.open({ seed: 3, hold: 1 });
      await tab.node('tip_panel');
      await tab.stepUntil((x) => x.frames >= 130, 'the level\'s fade-in to end');
      const seen = await tab.layout();
      const vp = seen.viewport;
      for (const part of ['tip_panel', 'start_button', 'hud', 'sound_button'])
        insideViewport(seen.nodes[part], vp, `${name}: ${part}`);
      const { design, visible } = seen;
      if (dev.height / dev.width > 16 / 9) {
        // A tall phone: all of the design's width, and more above and below.
        near(design.x, 0, 'the design area\'s left edge');
        near(design.width, vp.width, 'the design area\'s width');
        assert.ok(visible.height >= design.height, 'the view shows less than the design\'s height');
      }
      if (vp.width * 16 > vp.height * 9) {
        // Wider than 9:16: a portrait play area, centred, the course's whole height in it.
        near(visible.height, vp.height, 'the play area\'s height');
        near(visible.width, Math.round(vp.height * 9 / 16), 'the play area\'s width');
        near(visible.x + visible.width / 2, vp.width / 2, 'the play area\'s centre');
        assert.ok(design.y >= visible.y - 1 && design.y + design.height <= visible.y + visible.height + 1,
                  `the course's height is cut: design ${JSON.stringify(design)}, visible ${JSON.stringify(visible)}`);
      }
      await tab.screenshot(`${file}-tip`);

      await tab.tap(centre(seen.nodes.start_button));
      await tab.stepUntil((x, r) => x.state === r, 'the run to start', { arg: RUNNING });
      await tab.step(18);
      insideViewport((await tab.layout()).nodes.hud, vp, `${name}: hud in a run`);
      await tab.screenshot(`${file}-run`);

      // No taps: Tom falls, and the message comes up.
      await tab.node('message_button');
      await tab.stepUntil((x) => x.finished, 'the message dialog to be fully shown');
      const end = await tab.layout();
      for (const part of ['message_panel', 'message_button', 'hud'])
        insideViewport(end.nodes[part], vp, `${name}: ${part}`);
      await tab.screenshot(`${file}-message`);
    });
  }
});

// Everything a server of its own sent for one visit that ends with the game
// running and its files kept for the next start offline.
// What follows in the background (this set's level 2 sheets and the other
// picture sets, once the game runs and its files are kept) is apart:
// `later`; `firstFrame` is what had been sent when the first frame was drawn.
async function firstVisit(dev, root = built, serverOptions = {}) {
  const all = [];
  const server = await site.server({ ...serverOptions, root, sent: all });
  const tab = await site.tab(dev, { server });
  await tab.open();
  await tab.waitFor(() => window.pelmora.ready, 'the first frame');
  const firstFrame = all.slice();
  await tab.waitFor(() => window.pelmora.kept, 'this visit\'s files to be kept for offline play');
  await tab.waitFor(() => window.pelmora.later, 'the other picture sets to be fetched in the background');
  const set = await tab.evaluate(() => window.pelmora.pictureSet);
  const other = (p) => /res_(small|medium|large)/.test(p) && (!p.includes(set) || p.includes('_level2'));
  const cut = all.findIndex((f) => other(f.path));
  const sent = cut < 0 ? all : all.slice(0, cut);
  const later = cut < 0 ? [] : all.slice(cut);
  const bytes = sent.reduce((sum, f) => sum + f.bytes, 0);
  return { tab, server, sent, later, bytes, firstFrame };
}

describe('a light first visit', () => {
  for (const [name, dev, set, budget] of [
    ['phone 390x844 3x', device(390, 844, 3), 'res_large', 4e6],
    ['phone 360x640 2x', device(360, 640, 2), 'res_medium', 2.5e6],
  ]) {
    test(`${name} fetches the ${set} pictures only and stays within ${budget / 1e6} MB`, async () => {
      const visit = await firstVisit(dev);
      const sets = visit.sent.map((f) => f.path).filter((p) => /res_(small|medium|large)/.test(p));
      assert.ok(sets.length > 0 && sets.every((p) => p.includes(set)), `picture files fetched: ${sets}`);
      // Level 1's pictures only: level 2's come after the first frame.
      const early = visit.firstFrame.map((f) => f.path).filter((p) => p.includes('_level2'));
      assert.deepEqual(early, [], 'level 2\'s sheets came before the first frame');
      const list = visit.sent.map((f) => `${f.path} ${f.bytes}`).join('\n');
      console.log(`${name}: ${visit.bytes} bytes in a first visit\n${list}`);
      assert.ok(visit.bytes <= budget, `${visit.bytes} bytes over the budget of ${budget}:\n${list}`);
      // Then, and only then, this set's level 2 sheets first, the other sets
      // and the manifest's icons in the background.
      const rest = visit.later.map((f) => f.path);
      assert.ok(rest.length > 0 && rest[0].includes(`${set}_level2`), `first in the background: ${rest[0]}`);
      assert.ok(rest.every((p) => /res_(small|medium|large)/.test(p) || p.startsWith('/icons/')),
                `fetched after the first visit: ${rest}`);
      console.log(`${name}: then ${visit.later.reduce((sum, f) => sum + f.bytes, 0)} bytes in the background`);
      await visit.tab.noProblems();
    });
  }
});

describe('offline and updates', () => {
  test('after one visit the game starts with no network at all', async () => {
    const { tab } = await firstVisit(device(390, 844, 3));
    // No network at all: the browser offline where its driver can do it, and the server gone.
    await tab.offline();
    const s = await tab.reload();
    assert.equal(s.state, READY, 'the game starts offline');
    assert.equal(s.level, 1);
    // The first frame: a tip dialog on the screen.
    await tab.node('tip_panel');
  });

  // A copy of the site to build anew, and a server of its own whose
  // requests that `hold.pattern` matches wait, once `hold.on`, until release().
  async function copyOfSite(fn) {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-site-'));
    const hold = { on: false, pattern: null, test(p) { return this.on && this.pattern.test(p); } };
    try {
      fs.cpSync(built, copy, { recursive: true });
      await fn(copy, hold);
    } finally {
      fs.rmSync(copy, { recursive: true, force: true });
    }
  }
  // The next build: one changed file, sealed again; answers its version.
  const nextBuild = (copy) => {
    fs.appendFileSync(path.join(copy, 'loader.js'), '\n// the next build\n');
    return execFileSync('/usr/bin/python3', [seal, copy, swTemplate], { encoding: 'utf8' }).trim();
  };
  // Every console error of the tab, kept where a page that loads itself
  // again cannot take it away (the driver's own record goes with the page in
  // some engines).
  const errorRecorder = `(function () {
    var error = console.error;
    console.error = function () {
      var seen = JSON.parse(sessionStorage.getItem('pelmora-test-errors') || '[]');
      seen.push(Array.prototype.map.call(arguments, String).join(' '));
      sessionStorage.setItem('pelmora-test-errors', JSON.stringify(seen));
      return error.apply(console, arguments);
    };
  })();`;
  const errorsSeen = (tab) => tab.evaluate(() => JSON.parse(sessionStorage.getItem('pelmora-test-errors') || '[]'));
  // The game's start, or the error shown in its place; a page that loads
  // itself again meanwhile is waited for.
  const startOrError = (tab, what) => tab.waitFor(() => window.pelmora && (window.pelmora.error
    ? { error: `${window.pelmora.error} (${window.pelmora.errorDetail})` }
    : window.pelmora.ready && { version: window.pelmora.version }), what, { timeout: 180000, reloading: true });

  test('a new build replaces the cached one whole at the next start', async () => {
    await copyOfSite(async (copy, hold) => {
      const { tab, server } = await firstVisit(device(390, 844, 3), copy, { held: hold });
      const old = await tab.evaluate(() => window.pelmora.version);
      const next = nextBuild(copy);
      assert.notEqual(next, old);
      // A visit finds it and fetches it in the background, playing the old one
      // meanwhile, until the new one has every file and takes the old one's
      // place. The new build's page files wait on the server until the old
      // build runs, as on a slow network (the old one's come from its cache).
      hold.pattern = /\/(index\.html|loader\.js)$/;
      hold.on = true;
      await tab.visit();
      const first = await startOrError(tab, 'the old build to start');
      assert.deepEqual(first, { version: old }, 'the old build did not start from its cache');
      server.release();
      await tab.waitFor(async (v) => (await caches.keys()).join() === `pelmora-${v}`,
                        'the new build to take over the cache', { arg: next });
      assert.equal((await tab.state()).state, READY, 'the running game was disturbed');
      assert.equal(await tab.evaluate(() => window.pelmora.version), old, 'the running game changed its build');
      // ...and the next start is the new build, from its own cache, offline even.
      await tab.offline();
      await tab.visit();
      try {
        await tab.waitFor((v) => window.pelmora && window.pelmora.version === v && window.pelmora.ready,
                          'the new build to start', { arg: next });
      } catch (e) {
        const seen = await tab.evaluate(async () => ({
          version: window.pelmora?.version, ready: window.pelmora?.ready, error: window.pelmora?.error,
          keys: await caches.keys(),
          waiting: !!(await navigator.serviceWorker.getRegistration())?.waiting,
          active: (await navigator.serviceWorker.getRegistration())?.active?.scriptURL,
        }));
        assert.fail(`the new build ${next} did not start: ${JSON.stringify(seen)}`);
      }
      const cached = await tab.evaluate(async () => {
        const keys = await caches.keys();
        const cache = await caches.open(keys[0]);
        const loader = await (await cache.match('loader.js')).text();
        return { keys, marked: loader.includes('// the next build') };
      });
      assert.deepEqual(cached.keys, [`pelmora-${next}`], 'the old build\'s cache is still there');
      assert.ok(cached.marked, 'the cache holds the old loader');
    });
  });

  test('a new build that takes over while the page still loads has it start again, from the new build alone', async () => {
    await copyOfSite(async (copy, hold) => {
      const { tab, server } = await firstVisit(device(390, 844, 3), copy, { held: hold, scripts: [errorRecorder] });
      const { taps } = nativePlan(1, 3);
      const next = nextBuild(copy);
      // The replay's file is no file of the build: the server holds it, and
      // the page waits for it with all of the old build's files in hand
      // while the new build is fetched and takes over.
      hold.pattern = /^\/_test\//;
      hold.on = true;
      await tab.visit({ taps });
      // Then the page loads itself again, from the new build, which waits for the replay too.
      await tab.waitFor((v) => window.pelmora && window.pelmora.version === v &&
                               performance.getEntriesByType('navigation')[0].type === 'reload',
                        'the page to load again from the new build', { arg: next, reloading: true, timeout: 180000 });
      server.release();
      assert.deepEqual(await startOrError(tab, 'the new build to start'), { version: next });
      assert.deepEqual(await tab.evaluate(async () => (await caches.keys()).join()), `pelmora-${next}`);
      assert.deepEqual(await errorsSeen(tab), [], 'the page said something went wrong on its way');
    });
  });
});

// A second page in the same browser hides the first: puppeteer's own pages
// (the escape hatch), where the driver is puppeteer. Shown again, the game
// waits for the player's first touch (day.test.mjs follows it in frames).
test('a hidden page runs no frames, and runs them again after the first touch when it shows', { needs: ['pages'] }, async () => {
  const tab = await site.tab(device(390, 844, 3));
  const page = tab.raw;
  await tab.open();
  const other = await page.browserContext().newPage();
  try {
    await other.bringToFront();
    await tab.waitFor(() => document.visibilityState === 'hidden', 'the page to be hidden');
    const hidden = (await tab.state()).frames;
    // Chromium gives a hidden page no display frames at all; Firefox still
    // gives it about one a second, and the game's loop is called in each. The
    // test waits for two of those (counted, not timed) where they come.
    await tab.evaluate(() => {
      window.framesAway = 0;
      const count = () => {
        if (document.visibilityState !== 'hidden') return;
        window.framesAway++;
        requestAnimationFrame(count);
      };
      requestAnimationFrame(count);
    });
    if (engine === 'firefox') await tab.waitFor(() => window.framesAway >= 2, 'two display frames while hidden');
    await page.bringToFront();
    await tab.waitFor(() => document.visibilityState === 'visible', 'the page to show again');
    assert.equal((await tab.state()).frames, hidden, 'frames ran while the page was hidden');
    await tab.displayFrames(40);
    assert.equal((await tab.state()).frames, hidden, 'frames ran before the first touch');
    await tab.tap(centre((await tab.layout()).visible));
    await tab.until((s, h) => s.frames > h + 10, 'frames to run again after the first touch', { arg: hidden });
  } finally {
    await other.close();
  }
});
