// What a phone does to the page in a player's day: it is turned (or the
// browser's bars or a split screen change the canvas) with the game open; it
// opens the game offline in another shape than last time; a thumb lands
// beside the game's column; the player comes back from another app. Every
// test that plays holds the page and steps it in game frames.
import assert from 'node:assert/strict';
import path from 'node:path';

import {
  READY, RUNNING, centre, describe, desktop, device, shots, test, useSite,
} from './lib/harness.mjs';
import { readPng } from './lib/png.mjs';

const site = useSite();

// The page's own ways to change shape in a live tab: puppeteer's viewport in
// chromium and firefox (WebKitGTK's driver cannot change a page's scale).
const SHAPES = ['chromium', 'firefox'];
async function reshape(tab, dev) {
  await tab.raw.setViewport({
    width: dev.width, height: dev.height, deviceScaleFactor: dev.scale, isMobile: !!dev.mobile, hasTouch: !!dev.touch,
  });
  await tab.waitFor((d) => innerWidth === d.width && innerHeight === d.height && devicePixelRatio === d.scale,
                    `the page to be ${dev.width} x ${dev.height} at ${dev.scale}x`, { arg: dev });
  tab.device = dev;
}

// The game's sky as the run shows it, undimmed: a dialog's backdrop darkens
// it to about (62, 95, 115), the quiet surround and the page are darker still.
const bright = ([r, g, b]) => Math.max(r, g, b) >= 170;

// A box inside the viewport, to half a pixel: a scene built at 9:16 itself
// is a fifth of a point narrower than the design, and the panels as wide.
function onScreen(box, viewport, what) {
  const ok = box && box.x >= -0.5 && box.y >= -0.5 && box.x + box.width <= viewport.width + 0.5 &&
    box.y + box.height <= viewport.height + 0.5;
  assert.ok(ok, `${what} ${JSON.stringify(box)} is not inside the viewport ${viewport.width} x ${viewport.height}`);
}

// Every node of layout() inside the viewport; with a dialog up, no corner of
// the screen and no corner of the canvas shows undimmed sky.
async function wholeOnScreen(tab, what, dialog) {
  const seen = await tab.layout();
  for (const [name, box] of Object.entries(seen.nodes)) onScreen(box, seen.viewport, `${what}: ${name}`);
  if (!dialog) return;
  await tab.step(1);  // drawn in the new shape
  const name = `day/${what.replace(/[^a-z0-9.]+/gi, '-')}`;
  await tab.screenshot(name);
  const shot = readPng(path.join(shots, `${name}.png`));
  const k = shot.width / seen.viewport.width;
  const v = seen.visible;
  const corners = [[2, 2], [seen.viewport.width - 3, 2], [2, seen.viewport.height - 3],
                   [seen.viewport.width - 3, seen.viewport.height - 3],
                   [v.x + 2, v.y + 2], [v.x + v.width - 3, v.y + 2], [v.x + 2, v.y + v.height - 3],
                   [v.x + v.width - 3, v.y + v.height - 3]];
  for (const [x, y] of corners) {
    const px = shot.at(Math.round(x * k), Math.round(y * k));
    assert.ok(!bright(px), `${what}: undimmed at (${Math.round(x)}, ${Math.round(y)}): ${px}`);
  }
}

describe('turned with the game open', { engines: SHAPES }, () => {
  const phoneUp = device(390, 844, 3);
  const phoneSide = device(844, 390, 3);
  for (const [name, from, to] of [
    ['390x844 3x upright, turned on its side', phoneUp, phoneSide],
    ['390x844 3x on its side, turned upright', phoneSide, phoneUp],
    ['a 360x640 2x page moved to a 390x844 3x phone', device(360, 640, 2), phoneUp],
    ['a desktop window 1280x720 made 720x1280', desktop, device(720, 1280, 1, { touch: false })],
  ]) {
    test(`${name}: the tip dialog, a run and the message dialog stay whole, the run goes on`, async () => {
      const tab = await site.tab(from);
      await tab.open({ seed: 3, level: 1, hold: 1 });
      await tab.stepUntil((s) => s.frames >= 130, 'the level\'s fade-in to end');
      await reshape(tab, to);
      await wholeOnScreen(tab, `${name}, tip dialog`, true);
      await reshape(tab, from);

      await tab.tap(centre(await tab.node('start_button')));
      await tab.stepUntil((s, r) => s.state === r, 'the run to start', { arg: RUNNING });
      await tab.step(10);
      await reshape(tab, to);
      await wholeOnScreen(tab, `${name}, run`, false);
      // The run goes on in the new shape: it scrolls, and a tap jumps.
      const before = await tab.state();
      await tab.tap(centre((await tab.layout()).visible));
      const after = await tab.stepUntil((s, b) => s.taps === b + 1, 'a tap in the new shape', { arg: before.taps });
      assert.equal(after.state, RUNNING);
      assert.ok(after.progress > before.progress, 'the course stopped scrolling');
      await reshape(tab, from);

      // No more taps: Tom falls, and the message comes up.
      await tab.node('message_button');
      await tab.stepUntil((s) => s.finished, 'the message dialog to be fully shown');
      await reshape(tab, to);
      await wholeOnScreen(tab, `${name}, message dialog`, true);
      await tab.noProblems();
    });
  }
});

describe('offline in any shape', { engines: SHAPES }, () => {
  // The picture set the loader's rule gives a device (its canvas's height in
  // device pixels; wider than 9:16 the canvas is a column the full height).
  const setOf = (d) => {
    const px = d.height * d.scale;
    return px > 1365 ? 'res_large' : px > 682 ? 'res_medium' : 'res_small';
  };
  const pictureFiles = /\/res_(small|medium|large)(_level2)?\.(data|js)(\.gz)?$/;

  test('after one visit in one shape, the game starts with no network in every other', async () => {
    const sent = [];
    const server = await site.server({ sent });
    const tab = await site.tab(device(390, 844, 3), { server });
    await tab.open();
    const later = await tab.waitFor(() => window.pelmora.later, 'the other picture sets to be kept');
    assert.deepEqual(later.failed, []);
    // The other sets came only after everything the first frame needed: they
    // cost the first visit nothing.
    const other = (p) => pictureFiles.test(p) && (!p.includes('res_large') || p.includes('_level2'));
    const firstOther = sent.findIndex((f) => other(f.path));
    assert.ok(firstOther > 0, `no other picture set fetched: ${sent.map((f) => f.path)}`);
    const needed = ['pelmora.wasm', 'common.data', 'res_large.data'];
    for (const file of needed) {
      const at = sent.findIndex((f) => f.path.includes(file));
      assert.ok(at >= 0 && at < firstOther, `${file} came after the background fetching began`);
    }
    const bytes = (list) => list.reduce((sum, f) => sum + f.bytes, 0);
    const background = sent.filter((f) => other(f.path));
    console.log(`first visit ${bytes(sent.slice(0, firstOther))} bytes; then in the background ` +
                `${bytes(background)} bytes: ${background.map((f) => `${f.path} ${f.bytes}`).join(', ')}`);

    await tab.offline();
    for (const [name, dev] of [
      ['a 2x phone', device(360, 640, 2)],
      ['the same phone on its side', device(844, 390, 3)],
      ['a tablet in split screen', device(507, 1024, 2)],
      ['a 1x screen', device(360, 640, 1)],
    ]) {
      await reshape(tab, dev);
      // Level 2 in one of them: its sheets of that set were kept too.
      const level = name === 'a 1x screen' ? 2 : 1;
      await tab.visit({ hold: 1, level });
      await tab.waitFor(() => window.pelmora.ready || window.pelmora.error, `the game to start offline: ${name}`);
      const seen = await tab.evaluate(() => ({
        set: window.pelmora.pictureSet, wanted: window.pelmora.pictureSetWanted, error: window.pelmora.error,
      }));
      assert.equal(seen.error, null, name);
      assert.equal(seen.set, setOf(dev), `${name}: the set for the screen, from the cache`);
      assert.equal(seen.wanted, setOf(dev), name);
      const state = await tab.state();
      assert.deepEqual([state.state, state.level], [READY, level], name);
      await tab.node('tip_panel');
    }
    // No request failed: the icons that the manifest names are kept too.
    await tab.noProblems();
  });

  test('offline without the set for the screen, the best set the cache has is drawn scaled', async () => {
    // The small set never reaches the cache (the server has it not).
    const server = await site.server({ missing: /\/res_small\./ });
    const tab = await site.tab(device(390, 844, 3), { server });
    await tab.open();
    const later = await tab.waitFor(() => window.pelmora.later, 'the background fetching to end');
    assert.ok(later.failed.some((f) => f.startsWith('res_small')), JSON.stringify(later));
    await tab.offline();
    await reshape(tab, device(360, 640, 1));
    await tab.visit({ hold: 1 });
    await tab.waitFor(() => window.pelmora.ready || window.pelmora.error, 'the game to start offline');
    const seen = await tab.evaluate(() => ({
      set: window.pelmora.pictureSet, wanted: window.pelmora.pictureSetWanted, error: window.pelmora.error,
    }));
    assert.deepEqual(seen, { set: 'res_medium', wanted: 'res_small', error: null },
                     'the nearest sharper set, in place of the small one');
    const seenLayout = await tab.layout();
    onScreen(await tab.node('tip_panel'), seenLayout.viewport, 'the tip panel, drawn scaled');
    await tab.stepUntil((s) => s.frames >= 130, 'the level\'s fade-in to end');
    await tab.screenshot('day/offline-other-set');
    // What failed is the small set's own files, tried first (and the console's
    // word for them), and nothing else.
    await tab.collect();
    const small = tab.problems.filter((p) => /res_small\./.test(p));
    assert.ok(small.length > 0, 'the small set was not even tried');
    const others = tab.problems.filter((p) => !/res_small\.|Failed to load resource/.test(p));
    assert.deepEqual(others, []);
  });
});

describe('nothing kept and no network', () => {
  for (const [lang, text, button] of [
    ['en-US', 'Pelmora needs the network once to get its pictures. Connect to the internet and try again.',
     'Try again'],
    ['zh-CN', 'Pelmora 需要联网一次来下载图片。请连接网络后重试。', '重试'],
  ]) {
    test(`with nothing kept and no network the page says so (${lang}) and tries again`, async () => {
      // The pictures unreachable, as with no network at all; each load counted.
      const tab = await site.tab(device(390, 844, 3), {
        lang,
        before: () => {
          sessionStorage.setItem('loads', String(Number(sessionStorage.getItem('loads') || 0) + 1));
          const real = window.fetch;
          window.fetch = (what, options) => (/res_\w+\.(data|js)/.test(String(what))
            ? Promise.reject(new TypeError('Failed to fetch')) : real(what, options));
        },
      });
      await tab.visit();
      await tab.waitFor(() => window.pelmora && window.pelmora.error, 'the page\'s message');
      const m = await tab.evaluate(() => ({
        text: document.querySelector('#message .text').textContent,
        detail: document.querySelector('#message .detail').textContent,
        button: document.querySelector('#message button').textContent,
        shown: !document.querySelector('#message button').hidden,
      }));
      assert.equal(m.text, text);
      assert.match(m.detail, /res_large\.data(\.gz)?: /, 'the file in the detail line');
      assert.deepEqual([m.button, m.shown], [button, true]);
      await tab.screenshot(`day/needs-network-${lang}`);
      const box = await tab.evaluate(() => {
        const r = document.querySelector('#message button').getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      });
      await tab.click(centre(box));
      await tab.waitFor(() => sessionStorage.getItem('loads') === '2', 'the page to try again (load again)',
                        { timeout: 60000, reloading: true });
    });
  }
});

describe('touches beside the column', () => {
  test('in a run on a phone on its side, a tap in each margin is one tap of the game', async () => {
    const tab = await site.tab(device(844, 390, 3));
    await tab.open({ seed: 3, level: 1, hold: 1 });
    await tab.stepUntil((s) => s.frames >= 130, 'the level\'s fade-in to end');
    const { visible, viewport } = await tab.layout();
    assert.ok(visible.x > 100, `no margin beside the column: ${JSON.stringify(visible)}`);
    // Beside the tip dialog a margin presses nothing: the start button waits for its own tap.
    await tab.tap(visible.x / 2, viewport.height * 0.6);
    await tab.step(20);
    assert.equal((await tab.state()).state, READY, 'a tap in the margin pressed the start button');
    await tab.tap(centre(await tab.node('start_button')));
    let s = await tab.stepUntil((x, r) => x.state === r, 'the run to start', { arg: RUNNING });
    for (const [side, x] of [['left', visible.x / 2], ['right', visible.x + visible.width + visible.x / 2]]) {
      for (const y of [viewport.height * 0.5, 8]) {  // the top one level with the sound button
        const taps = s.taps;
        await tab.tap(x, y);
        s = await tab.stepUntil((x2, t) => x2.taps >= t + 1, `a tap in the ${side} margin`, { arg: taps, frames: 30 });
        assert.equal(s.taps, taps + 1, `the ${side} margin`);
        await tab.step(4);
      }
    }
    assert.equal(s.state, RUNNING);
    assert.equal(s.silent, false, 'a tap beside the sound button switched the sound off');
    await tab.noProblems();
  });

  test('on a desktop a click beside the column jumps', async () => {
    const tab = await site.tab(desktop);
    await tab.open({ seed: 6, level: 1, hold: 1 });
    await tab.stepUntil((s) => s.frames >= 130, 'the level\'s fade-in to end');
    await tab.click(centre(await tab.node('start_button')));
    const s = await tab.stepUntil((x, r) => x.state === r, 'the run to start', { arg: RUNNING });
    await tab.click(60, desktop.height / 2);
    await tab.stepUntil((x, t) => x.taps === t + 1, 'a click in the margin to jump', { arg: s.taps, frames: 30 });
    await tab.noProblems();
  });
});

// The page hidden and shown again: a second page in front of it where the
// driver has pages (puppeteer), else the page told so as a browser tells it.
async function hideAndShow(tab) {
  if (!site.cannot.pages) {
    const page = tab.raw;
    const other = await page.browserContext().newPage();
    try {
      await other.bringToFront();
      await tab.waitFor(() => document.visibilityState === 'hidden', 'the page to be hidden');
    } finally {
      await page.bringToFront();
      await other.close();
    }
    await tab.waitFor(() => document.visibilityState === 'visible', 'the page to show again');
    return;
  }
  const tell = (state) => tab.evaluate((v) => {
    for (const [name, value] of [['visibilityState', v], ['hidden', v === 'hidden']])
      Object.defineProperty(document, name, { configurable: true, get: () => value });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  await tell('hidden');
  await tell('visible');
}

// Frames a held game still owes (it runs them once it may).
const owed = (tab) => tab.evaluate(() => Module.ccall('pelmora_step', 'number', ['number'], [0]));
test('back from another app, the game waits frozen for a first tap that is no jump', async () => {
  const tab = await site.tab(device(390, 844, 3));
  await tab.open({ seed: 3, level: 1, hold: 1 });
  await tab.stepUntil((s) => s.frames >= 130, 'the level\'s fade-in to end');
  await tab.tap(centre(await tab.node('start_button')));
  await tab.stepUntil((s, r) => s.state === r, 'the run to start', { arg: RUNNING });
  await tab.step(2);
  const away = await tab.state();
  // Away and back: how long does not matter, the page's hidden and shown do.
  await hideAndShow(tab);
  // Shown again, frames are granted but none runs: the game waits.
  await tab.evaluate(() => { window.pelmora.step(12); });
  await tab.displayFrames(60);
  const waiting = await tab.state();
  assert.equal(waiting.frames, away.frames, 'frames ran before the player touched the screen');
  assert.equal(await owed(tab), 12);
  await tab.screenshot('day/back-waiting');
  // The first tap only wakes it: the frames run, and it is no jump.
  await tab.tap(centre((await tab.layout()).visible));
  await tab.waitFor(() => Module.ccall('pelmora_step', 'number', ['number'], [0]) === 0, 'the frames to run');
  const woken = await tab.state();
  assert.equal(woken.frames, away.frames + 12);
  assert.equal(woken.taps, away.taps, 'the tap that woke the game jumped');
  assert.equal(woken.state, RUNNING);
  // The next tap jumps.
  await tab.tap(centre((await tab.layout()).visible));
  await tab.stepUntil((s, t) => s.taps === t + 1, 'the next tap to jump', { arg: away.taps, frames: 30 });
  await tab.noProblems();
});
