// The game in the browser: on a 3x phone with touch and on a desktop with
// mouse and keys, native plans replayed, settings kept, the Chinese texts.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { desktop, launch, openTab, phone } from './lib/browser.mjs';
import {
  READY, RUNNING, centre, gone, insideViewport, layout, node, open, reload, state, until,
} from './lib/game.mjs';
import { nativePlan, noProblems, out, shot, useSite } from './lib/harness.mjs';

const site = useSite();

describe('on a 3x phone with touch', () => {
  test('the tip dialog, a start and jumps by touch, a fall and a retry', async () => {
    const { page, problems, close } = await site.tab(phone);
    try {
      let s = await open(page, site.url, { seed: 4, level: 1 });
      assert.equal(s.state, READY);
      assert.equal(s.level, 1);

      // The canvas is as sharp as the screen: one pixel per device pixel.
      const canvas = await page.evaluate(() => {
        const c = document.querySelector('canvas');
        const r = c.getBoundingClientRect();
        return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height, dpr: devicePixelRatio };
      });
      assert.equal(canvas.dpr, 3);
      assert.ok(Math.abs(canvas.width - canvas.cssWidth * 3) <= 3 && Math.abs(canvas.height - canvas.cssHeight * 3) <= 3,
        `canvas ${canvas.width} x ${canvas.height} for ${canvas.cssWidth} x ${canvas.cssHeight} CSS px at 3x`);

      const view = (await layout(page)).viewport;
      assert.equal(view.width, phone.width);
      assert.equal(view.height, phone.height);
      await node(page, 'tip_dialog');
      const start = await node(page, 'start_button');
      insideViewport(start, view, 'the start button');
      await shot(page, 'phone-tip');

      await page.touchscreen.tap(centre(start).x, centre(start).y);
      s = await until(page, (x) => x.state === RUNNING, 'the run to start after the start button');
      await gone(page, 'tip_dialog');

      // Jumps by touch, away from every button.
      const before = s.taps;
      for (let i = 0; i < 3; i++) {
        await page.touchscreen.tap(phone.width / 2, phone.height * 0.6);
        await new Promise((ok) => setTimeout(ok, 250));
      }
      s = await until(page, (x) => x.taps >= before + 3, 'three taps to reach the game');
      assert.equal(s.taps, before + 3);
      assert.equal(s.state, RUNNING);
      await shot(page, 'phone-running');

      // Left alone, Tom falls: the run is lost and the message offers a retry
      // (its button takes a touch once the dialog is fully shown).
      s = await until(page, (x) => x.state.startsWith('GAME_STATE_LOST'), 'Tom to fall', 30000);
      const lost = s.state;
      await node(page, 'message_dialog');
      const button = await node(page, 'message_button', 20000);
      insideViewport(button, view, 'the message button');
      // Its button takes a touch only once the message is fully shown: a
      // tap while it is still hidden or fading in retries nothing.
      assert.equal((await state(page)).finished, false, 'the message is still on its way in');
      await page.touchscreen.tap(centre(button).x, centre(button).y);
      await new Promise((ok) => setTimeout(ok, 300));
      assert.equal((await state(page)).state, lost, 'a tap on the hidden message button did nothing');
      await until(page, (x) => x.finished, 'the message to be fully shown', 20000);
      await shot(page, 'phone-lost');
      await page.touchscreen.tap(centre(button).x, centre(button).y);
      s = await until(page, (x) => x.state === READY && x.taps === 0, 'the retried level');
      await node(page, 'tip_dialog');
      noProblems(problems);
    } finally {
      await close();
    }
  });

  for (const { level, seed } of [{ level: 1, seed: 3 }, { level: 2, seed: 11 }]) {
    test(`a native autopilot plan wins level ${level} (seed ${seed}) in the page`, async () => {
      const plan = nativePlan(level, seed);
      assert.equal(plan.result.finished, true, 'the native autopilot finished');
      assert.match(plan.result.state, /^GAME_STATE_WON/, 'the native autopilot won');
      const { page, problems, close } = await site.tab(phone);
      try {
        await open(page, site.url, { seed, level, taps: plan.taps, speed: 20 });
        // A page that goes on well past the native end will not finish.
        let s = await until(page, (x) => x.finished || x.frames > plan.result.frames + 600,
          `the replay of level ${level} to finish`, 180000);
        assert.ok(s.finished, `the replay went on past frame ${plan.result.frames}: ${JSON.stringify(s)}`);
        await shot(page, `phone-replay-level${level}`);
        const { clearance, seconds, ...expected } = plan.result;
        for (const [key, value] of Object.entries(expected)) {
          assert.deepEqual(s[key], value, `${key}: the page ${JSON.stringify(s[key])}, native ${JSON.stringify(value)}`);
        }
        assert.ok(Math.abs(s.seconds - seconds) < 0.02, `seconds: the page ${s.seconds}, native ${seconds}`);
        if (level === 1) assert.equal(s.saved_level, 2, 'a won level 1 saves level 2');
        noProblems(problems);
      } finally {
        await close();
      }
    });
  }
});

test('the sound switch survives a reload and a browser restart', async () => {
  const profile = fs.mkdtempSync(path.join(out, 'profile-'));
  const problems = [];
  const tab = async (browser) => {
    const t = await openTab(browser, phone, { problems });
    return t.page;
  };
  // The page writes the settings to IndexedDB after each change, which takes
  // a moment of its own; a reload in that moment may lose the change, as on
  // any page. The test reloads once the page says the write is done.
  const toggleSound = async (page, silent) => {
    const button = await node(page, 'sound_button');
    await page.touchscreen.tap(centre(button).x, centre(button).y);
    const s = await until(page, (x) => x.silent === silent, `silent to become ${silent}`);
    await page.waitForFunction(() => !window.pelmora.saving(), { timeout: 10000 });
    return s;
  };
  let browser = await launch({ profile });
  try {
    let page = await tab(browser.browser);
    let s = await open(page, site.url);
    assert.equal(s.silent, false, 'sound is on at first');
    assert.equal(s.saved_level, 1);
    await toggleSound(page, true);
    s = await reload(page);
    assert.equal(s.silent, true, 'silent after a reload');
    await browser.close();

    browser = await launch({ profile });
    page = await tab(browser.browser);
    s = await open(page, site.url);
    assert.equal(s.silent, true, 'silent after the browser restarted');
    await toggleSound(page, false);
    s = await reload(page);
    assert.equal(s.silent, false, 'sound on again after a reload');
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  noProblems(problems);
});

test('a zh-CN browser gets the Chinese texts', async () => {
  const zh = await launch({ lang: 'zh-CN' });
  try {
    const { page, problems } = await openTab(zh.browser, phone, { locale: 'zh-CN' });
    const s = await open(page, site.url, { seed: 2, level: 1 });
    assert.equal(s.language, 'zh');
    await node(page, 'tip_dialog');
    await shot(page, 'phone-zh-tip');
    noProblems(problems);
  } finally {
    await zh.close();
  }
});

test('on a desktop with mouse and keys', async () => {
  const { page, problems, close } = await site.tab(desktop);
  try {
    let s = await open(page, site.url, { seed: 6, level: 1 });
    assert.equal(s.language, 'en', 'an English browser gets the English texts');
    const view = (await layout(page)).viewport;
    await node(page, 'tip_dialog');
    const start = await node(page, 'start_button');
    insideViewport(start, view, 'the start button');
    await shot(page, 'desktop-tip');
    const quiet = (await state(page)).clicks;
    await page.mouse.click(centre(start).x, centre(start).y);
    s = await until(page, (x) => x.state === RUNNING, 'the run to start after a click');
    assert.equal(s.clicks, quiet + 1, 'the start button clicks');
    await gone(page, 'tip_dialog');

    const before = s.taps;
    await page.keyboard.press('Space');
    await new Promise((ok) => setTimeout(ok, 250));
    await page.keyboard.press('ArrowUp');
    await new Promise((ok) => setTimeout(ok, 250));
    await page.mouse.click(desktop.width / 2, desktop.height * 0.6);
    s = await until(page, (x) => x.taps >= before + 3, 'a jump for Space, Up and a click');
    assert.equal(s.taps, before + 3);
    await shot(page, 'desktop-running');

    // Escape quits nothing on a page: the frames go on.
    await page.keyboard.press('Escape');
    const frames = (await state(page)).frames;
    await until(page, (x) => x.frames > frames + 10, 'frames after Escape');

    // With a dialog up, Enter and Space press its button: left alone Tom
    // falls, Enter takes the message's retry, Space the tip's start.
    await until(page, (x) => x.finished, 'Tom to fall and the message to be fully shown', 40000);
    const clicks = (await state(page)).clicks;
    assert.equal(clicks, s.clicks, 'jumps make no click');
    await page.keyboard.press('Enter');
    s = await until(page, (x) => x.state === READY && x.taps === 0, 'Enter to retry the level');
    assert.equal(s.clicks, clicks + 1, 'Enter clicks the message button');
    await node(page, 'tip_dialog');
    await new Promise((ok) => setTimeout(ok, 2500));  // the 2.1 s fade into the level takes no input
    await page.keyboard.press('Space');
    s = await until(page, (x) => x.state === RUNNING, 'Space to start the run');
    assert.equal(s.clicks, clicks + 2, 'Space clicks the start button');
    noProblems(problems);
  } finally {
    await close();
  }
});
