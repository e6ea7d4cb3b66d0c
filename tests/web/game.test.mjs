// The game in the browser: on a 3x phone with touch and on a desktop with
// mouse and keys, settings kept, the Chinese texts.
// Where a test plays, the page is held (hold=1) and stepped: every tap and
// key lands in the game frame the test says, however busy the machine.
import assert from 'node:assert/strict';

import {
  READY, RUNNING, centre, desktop, insideViewport, phone, test, useSite,
} from './lib/harness.mjs';

const site = useSite();

// The level fades in for 2.1 s (126 frames) and takes no input meanwhile.
const pastFadeIn = (tab) => tab.stepUntil((x) => x.frames >= 130, 'the level\'s fade-in to end');

test('on a 3x phone with touch: the tip dialog, a start and jumps by touch, a fall and a retry', async () => {
  const tab = await site.tab(phone);
  let s = await tab.open({ seed: 4, level: 1, hold: 1 });
  assert.equal(s.state, READY);
  assert.equal(s.level, 1);

  // The canvas is as sharp as the screen: one pixel per device pixel.
  const canvas = await tab.evaluate(() => {
    const c = document.querySelector('canvas');
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, cssWidth: r.width, cssHeight: r.height, dpr: devicePixelRatio };
  });
  assert.equal(canvas.dpr, 3);
  assert.ok(Math.abs(canvas.width - canvas.cssWidth * 3) <= 3 && Math.abs(canvas.height - canvas.cssHeight * 3) <= 3,
    `canvas ${canvas.width} x ${canvas.height} for ${canvas.cssWidth} x ${canvas.cssHeight} CSS px at 3x`);

  await tab.node('tip_dialog');
  const view = (await tab.layout()).viewport;
  assert.equal(view.width, phone.width);
  assert.equal(view.height, phone.height);
  const start = await tab.node('start_button');
  insideViewport(start, view, 'the start button');
  await pastFadeIn(tab);
  await tab.screenshot('phone-tip');

  await tab.tap(centre(start));
  s = await tab.stepUntil((x, r) => x.state === r, 'the run to start after the start button', { arg: RUNNING });
  await tab.gone('tip_dialog');

  // Jumps by touch, away from every button, a fifth of a second apart.
  const before = s.taps;
  for (let i = 0; i < 3; i++) {
    await tab.tap(phone.width / 2, phone.height * 0.6);
    await tab.step(12);
  }
  s = await tab.state();
  assert.equal(s.taps, before + 3);
  assert.equal(s.state, RUNNING);
  await tab.screenshot('phone-running');

  // Left alone, Tom falls: the run is lost and the message offers a retry.
  s = await tab.stepUntil((x) => x.state.startsWith('GAME_STATE_LOST'), 'Tom to fall');
  const lost = s.state;
  await tab.node('message_dialog');
  const button = await tab.node('message_button');
  insideViewport(button, view, 'the message button');
  // Its button takes a touch only once the message is fully shown: a
  // tap while it is still hidden or fading in retries nothing.
  assert.equal((await tab.state()).finished, false, 'the message is still on its way in');
  await tab.tap(centre(button));
  await tab.step(1);
  assert.equal((await tab.state()).state, lost, 'a tap on the hidden message button did nothing');
  await tab.stepUntil((x) => x.finished, 'the message to be fully shown');
  await tab.screenshot('phone-lost');
  await tab.tap(centre(button));
  await tab.stepUntil((x, r) => x.state === r && x.taps === 0, 'the retried level', { arg: READY });
  await tab.node('tip_dialog');
  await tab.noProblems();
});

// The page writes the settings to IndexedDB after each change, which takes a
// moment of its own; a reload in that moment may lose the change, as on any
// page. The tests go on once the page says the write is done.
async function toggleSound(tab, silent) {
  await pastFadeIn(tab);
  const button = await tab.node('sound_button');
  await tab.tap(centre(button));
  const s = await tab.stepUntil((x, want) => x.silent === want, `silent to become ${silent}`, { arg: silent });
  await tab.waitFor(() => !window.pelmora.saving(), 'the settings to be written');
  return s;
}

test('the sound switch survives a reload', async () => {
  const tab = await site.tab(phone);
  let s = await tab.open({ hold: 1 });
  assert.equal(s.silent, false, 'sound is on at first');
  assert.equal(s.saved_level, 1);
  await toggleSound(tab, true);
  s = await tab.reload();
  assert.equal(s.silent, true, 'silent after a reload');
  await toggleSound(tab, false);
  s = await tab.reload();
  assert.equal(s.silent, false, 'sound on again after a reload');
  await tab.noProblems();
});

test('the sound switch survives a browser restart', { needs: ['restart'] }, async () => {
  const profile = site.profile();
  let tab = await site.tab(phone, { profile });
  assert.equal((await tab.open({ hold: 1 })).silent, false, 'sound is on at first');
  await toggleSound(tab, true);
  await tab.noProblems();
  await tab.close();

  tab = await site.tab(phone, { profile });
  assert.equal((await tab.open({ hold: 1 })).silent, true, 'silent after the browser restarted');
  await toggleSound(tab, false);
  await tab.noProblems();
  await tab.close();

  tab = await site.tab(phone, { profile });
  assert.equal((await tab.open({ hold: 1 })).silent, false, 'sound on again after another restart');
  await tab.noProblems();
});

test('a zh-CN browser gets the Chinese texts', async () => {
  const tab = await site.tab(phone, { lang: 'zh-CN' });
  const s = await tab.open({ seed: 2, level: 1, hold: 1 });
  assert.equal(s.language, 'zh');
  await tab.node('tip_dialog');
  await pastFadeIn(tab);
  await tab.screenshot('phone-zh-tip');
  await tab.noProblems();
});

test('on a desktop with mouse and keys', async () => {
  const tab = await site.tab(desktop);
  let s = await tab.open({ seed: 6, level: 1, hold: 1 });
  assert.equal(s.language, 'en', 'an English browser gets the English texts');
  await tab.node('tip_dialog');
  const view = (await tab.layout()).viewport;
  const start = await tab.node('start_button');
  insideViewport(start, view, 'the start button');
  await pastFadeIn(tab);
  await tab.screenshot('desktop-tip');
  const quiet = (await tab.state()).clicks;
  await tab.click(centre(start));
  s = await tab.stepUntil((x, r) => x.state === r, 'the run to start after a click', { arg: RUNNING });
  assert.equal(s.clicks, quiet + 1, 'the start button clicks');
  await tab.gone('tip_dialog');

  const before = s.taps;
  await tab.key('Space');
  await tab.step(12);
  await tab.key('ArrowUp');
  await tab.step(12);
  await tab.click(desktop.width / 2, desktop.height * 0.6);
  await tab.step(1);
  s = await tab.state();
  assert.equal(s.taps, before + 3, 'a jump for Space, Up and a click');
  await tab.screenshot('desktop-running');

  // Escape quits nothing on a page: the frames go on.
  await tab.key('Escape');
  const frames = (await tab.state()).frames;
  await tab.step(10);
  s = await tab.state();
  assert.equal(s.frames, frames + 10, 'frames after Escape');
  assert.equal(s.state, RUNNING);

  // With a dialog up, Enter and Space press its button: left alone Tom
  // falls, Enter takes the message's retry, Space the tip's start.
  await tab.stepUntil((x) => x.finished, 'Tom to fall and the message to be fully shown');
  const clicks = (await tab.state()).clicks;
  assert.equal(clicks, s.clicks, 'jumps make no click');
  await tab.key('Enter');
  s = await tab.stepUntil((x, r) => x.state === r && x.taps === 0, 'Enter to retry the level', { arg: READY });
  assert.equal(s.clicks, clicks + 1, 'Enter clicks the message button');
  await tab.node('tip_dialog');
  await pastFadeIn(tab);
  await tab.key('Space');
  s = await tab.stepUntil((x, r) => x.state === r, 'Space to start the run', { arg: RUNNING });
  assert.equal(s.clicks, clicks + 2, 'Space clicks the start button');
  await tab.noProblems();
});
