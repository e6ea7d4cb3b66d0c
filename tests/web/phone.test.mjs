// The page as a phone holds it: every device class shows the whole game
// with nothing cut off; a first visit stays inside its byte budget; after one
// visit the game starts with no network, and a new build replaces the old
// one whole; a hidden page runs no frames. Started by run.mjs, with a server
// of its own per test where the test counts what that server sends.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launch, openTab } from './lib/browser.mjs';
import { centre, insideViewport, layout, node, open, state, until } from './lib/game.mjs';
import { serve } from './lib/server.mjs';

const site = process.env.PELMORA_WEB_SITE;
const out = process.env.PELMORA_WEB_TEST_OUT;
const shots = path.join(out, 'screenshots', 'devices');
const seal = fileURLToPath(new URL('../../tools/web/seal.py', import.meta.url));
const swTemplate = fileURLToPath(new URL('../../web/sw.js', import.meta.url));

const phoneClass = (width, height, deviceScaleFactor) =>
  ({ width, height, deviceScaleFactor, isMobile: true, hasTouch: true });
const devices = {
  'phone 360x800 3x': phoneClass(360, 800, 3),
  'phone 390x844 3x': phoneClass(390, 844, 3),
  'phone 412x915 2.625x': phoneClass(412, 915, 2.625),
  'tablet 768x1024 2x': phoneClass(768, 1024, 2),
  'desktop 1280x720': { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false },
};

let browser;
before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  browser = await launch();
});
after(async () => { await browser?.close(); });

async function freshTab(viewport) {
  const context = await browser.browser.createBrowserContext();
  const tab = await openTab(context, viewport);
  return { ...tab, context, close: () => context.close() };
}

const near = (a, b, what) => assert.ok(Math.abs(a - b) <= 1, `${what}: ${a} is not ${b}`);

describe('every device class', () => {
  let server;
  before(async () => { server = await serve({ site }); });
  after(async () => { await server?.close(); });

  for (const [name, viewport] of Object.entries(devices)) {
    test(`${name}: the tip dialog, a run and the message dialog lie wholly on the screen`, async () => {
      const tab = await freshTab(viewport);
      try {
        const { page } = tab;
        const file = name.replace(/[^a-z0-9.]+/gi, '-');
        await open(page, server.url, { seed: 3 });
        await node(page, 'tip_panel');
        const seen = await layout(page);
        const vp = seen.viewport;
        for (const part of ['tip_panel', 'start_button', 'hud', 'sound_button'])
          insideViewport(seen.nodes[part], vp, `${name}: ${part}`);
        const { design, visible } = seen;
        if (viewport.height / viewport.width > 16 / 9) {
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
        await page.screenshot({ path: path.join(shots, `${file}-tip.png`) });

        const start = centre(seen.nodes.start_button);
        if (viewport.hasTouch) await page.touchscreen.tap(start.x, start.y);
        else await page.mouse.click(start.x, start.y);
        await until(page, (s) => s.state === 'GAME_STATE_RUNNING', 'the run to start');
        await new Promise((ok) => setTimeout(ok, 300));
        insideViewport((await layout(page)).nodes.hud, vp, `${name}: hud in a run`);
        await page.screenshot({ path: path.join(shots, `${file}-run.png`) });

        // No taps: Tom falls, and the message comes up.
        await node(page, 'message_button', 20000);
        await until(page, (s) => s.finished, 'the message dialog to be fully shown');
        const end = await layout(page);
        for (const part of ['message_panel', 'message_button', 'hud'])
          insideViewport(end.nodes[part], vp, `${name}: ${part}`);
        await page.screenshot({ path: path.join(shots, `${file}-message.png`) });
      } finally {
        await tab.close();
      }
    });
  }
});

// Everything the server sent for one visit that ends with the game running
// and its files kept for the next start offline.
async function firstVisit(viewport, root = site) {
  const sent = [];
  const server = await serve({ site: root, sent });
  const tab = await freshTab(viewport);
  await open(tab.page, server.url);
  await tab.page.waitForFunction(() => window.pelmora.kept, { timeout: 30000 });
  const bytes = sent.reduce((sum, f) => sum + f.bytes, 0);
  return { ...tab, server, sent, bytes };
}

describe('a light first visit', () => {
  for (const [name, viewport, set, budget] of [
    ['phone 390x844 3x', phoneClass(390, 844, 3), 'res_large', 4e6],
    ['phone 360x640 2x', phoneClass(360, 640, 2), 'res_medium', 2.5e6],
  ]) {
    test(`${name} fetches the ${set} pictures only and stays within ${budget / 1e6} MB`, async () => {
      const visit = await firstVisit(viewport);
      try {
        const sets = visit.sent.map((f) => f.path).filter((p) => /res_(small|medium|large)/.test(p));
        assert.ok(sets.length > 0 && sets.every((p) => p.includes(set)), `picture files fetched: ${sets}`);
        const list = visit.sent.map((f) => `${f.path} ${f.bytes}`).join('\n');
        console.log(`${name}: ${visit.bytes} bytes in a first visit\n${list}`);
        assert.ok(visit.bytes <= budget, `${visit.bytes} bytes over the budget of ${budget}:\n${list}`);
      } finally {
        await visit.close();
        await visit.server.close();
      }
    });
  }
});

describe('offline and updates', () => {
  test('after one visit the game starts with no network at all', async () => {
    const visit = await firstVisit(phoneClass(390, 844, 3));
    try {
      // No network at all: the page offline, and the server gone.
      await visit.page.setOfflineMode(true);
      await visit.server.close();
      await visit.page.reload({ waitUntil: 'load' });
      const s = await until(visit.page, (x) => x.state === 'GAME_STATE_READY', 'the game to start offline');
      assert.equal(s.level, 1);
      // The first frame: a tip dialog on the screen.
      await node(visit.page, 'tip_panel');
    } finally {
      await visit.close();
      await visit.server.close();
    }
  });

  test('a new build replaces the cached one whole at the next start', async () => {
    const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-site-'));
    fs.cpSync(site, copy, { recursive: true });
    const visit = await firstVisit(phoneClass(390, 844, 3), copy);
    try {
      const { page } = visit;
      const old = await page.evaluate(() => window.pelmora.version);
      // The next build: one changed file, sealed again.
      fs.appendFileSync(path.join(copy, 'loader.js'), '\n// the next build\n');
      const next = execFileSync('/usr/bin/python3', [seal, copy, swTemplate], { encoding: 'utf8' }).trim();
      assert.notEqual(next, old);
      // A visit finds it and fetches it in the background, playing the old one
      // meanwhile, until the new one has every file and takes the old one's place...
      await page.reload({ waitUntil: 'load' });
      await until(page, (s) => s.state === 'GAME_STATE_READY', 'the old build to start');
      assert.equal(await page.evaluate(() => window.pelmora.version), old);
      await page.waitForFunction(async (v) => (await caches.keys()).join() === `pelmora-${v}`,
                                 { timeout: 30000 }, next);
      assert.equal((await state(page)).state, 'GAME_STATE_READY', 'the running game was disturbed');
      // ...and the next start is the new build, from its own cache, offline even.
      await page.setOfflineMode(true);
      await page.reload({ waitUntil: 'load' });
      try {
        await page.waitForFunction((v) => window.pelmora?.version === v && window.pelmora.ready, { timeout: 30000 },
                                   next);
      } catch (e) {
        const seen = await page.evaluate(async () => ({
          version: window.pelmora?.version, ready: window.pelmora?.ready, error: window.pelmora?.error,
          keys: await caches.keys(),
          waiting: !!(await navigator.serviceWorker.getRegistration())?.waiting,
          active: (await navigator.serviceWorker.getRegistration())?.active?.scriptURL,
        }));
        assert.fail(`the new build ${next} did not start: ${JSON.stringify(seen)}`);
      }
      const caches = await page.evaluate(async () => {
        const keys = await caches.keys();
        const cache = await caches.open(keys[0]);
        const loader = await (await cache.match('loader.js')).text();
        return { keys, marked: loader.includes('// the next build') };
      });
      assert.deepEqual(caches.keys, [`pelmora-${next}`], 'the old build\'s cache is still there');
      assert.ok(caches.marked, 'the cache holds the old loader');
    } finally {
      await visit.close();
      await visit.server.close();
      fs.rmSync(copy, { recursive: true, force: true });
    }
  });
});

test('a hidden page runs no frames, and runs them again when it shows', async () => {
  const server = await serve({ site });
  const tab = await freshTab(phoneClass(390, 844, 3));
  try {
    const { page, context } = tab;
    await open(page, server.url);
    const other = await context.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden');
    const hidden = (await state(page)).frames;
    await new Promise((ok) => setTimeout(ok, 700));
    assert.equal((await state(page)).frames, hidden, 'frames ran while the page was hidden');
    await page.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'visible');
    await until(page, (s) => s.frames > hidden + 10, 'frames to run again once the page shows');
  } finally {
    await tab.close();
    await server.close();
  }
});
