// Level 2's sheets come after the first frame. A game that asks for level 2
// before they are here waits behind the loading bar, then plays a whole
// level 2; one that cannot get them (offline, never kept) says which
// pictures are missing, in the player's language. The server holds the
// sheets for exactly as long as a test wants: nothing here waits on time.
import assert from 'node:assert/strict';

import { READY, phone, test, useSite } from './lib/harness.mjs';

const site = useSite();
const LEVEL_2_SHEETS = /_level2\.(data|js)(\.gz)?$/;

// What the page shows: the loading bar, the message, and the game behind them.
function seen(tab) {
  return tab.evaluate(() => ({
    loading: getComputedStyle(document.getElementById('loading')).display !== 'none',
    waiting: window.pelmora.waitingForPictures,
    later: window.pelmora.laterPictures,
    ready: window.pelmora.ready,
    error: window.pelmora.error,
    errorKey: window.pelmora.errorKey,
    state: window.pelmora.state ? window.pelmora.state() : null,
  }));
}

test('level=2 before its sheets have come: the loading bar, then the whole of level 2', async () => {
  const sent = [];
  const server = await site.server({ sent, held: LEVEL_2_SHEETS });
  const tab = await site.tab(phone, { server });
  await tab.visit({ level: 2, hold: 1, seed: 3 });
  await tab.waitFor(() => window.pelmora && window.pelmora.waitingForPictures, 'the game to wait for level 2\'s sheets');
  // Asked for at once, not after the first frame: the game cannot draw one.
  await server.asked(/res_large_level2\.data/, 'level 2\'s sheets');
  const before = await seen(tab);
  assert.equal(before.loading, true, 'the loading bar is on the page');
  assert.equal(before.ready, false, 'no frame is drawn yet');
  assert.equal(before.error, null);
  assert.equal(before.state.state, '', 'a scene is shown before its pictures are here');
  await tab.screenshot('later/waiting-for-level-2');

  server.release();
  const s = await tab.until((x, r) => x.state === r, 'level 2 to start', { arg: READY });
  assert.equal(s.level, 2);
  await tab.waitFor(() => window.pelmora.ready, 'the first frame');
  const after = await seen(tab);
  assert.equal(after.loading, false, 'the loading bar is gone');
  assert.equal(after.later, 'here');
  // The whole scene: its tip dialog over a course that has run through its fade-in.
  await tab.node('tip_panel');
  await tab.stepUntil((x) => x.frames >= 130, 'the level\'s fade-in to end');
  await tab.screenshot('later/level-2-after-waiting');
  // Fetched once: not again in the background.
  await tab.waitFor(() => window.pelmora.later, 'the background fetching to end');
  const times = sent.filter((f) => /res_large_level2\.data/.test(f.path)).length;
  assert.equal(times, 1, `level 2's sheets fetched ${times} times`);
  await tab.noProblems();
});

// The player's language, chosen by the game's own rule: English, and Chinese.
for (const [lang, text] of [
  ['en-US', 'The pictures of this level are not on this device yet'],
  ['zh-CN', '这一关的图片还没有下载到这台设备上'],
]) {
  test(`offline without level 2's sheets, level 2 says which pictures are missing (${lang})`, async () => {
    // A first visit whose background fetching never gets level 2's sheets.
    const server = await site.server({ missing: LEVEL_2_SHEETS });
    const tab = await site.tab(phone, { server, lang });
    await tab.open();
    await tab.waitFor(() => window.pelmora.kept && window.pelmora.later, 'the background fetching to end');
    assert.equal((await seen(tab)).later, 'failed');
    await tab.offline();
    await tab.visit({ level: 2 });
    await tab.waitFor(() => window.pelmora && window.pelmora.error, 'the page\'s message');
    const m = await tab.evaluate(() => ({
      shown: getComputedStyle(document.getElementById('message')).display !== 'none',
      text: document.querySelector('#message .text').textContent,
      detail: document.querySelector('#message .detail').textContent,
      retry: !document.querySelector('#message button').hidden,
    }));
    assert.ok(m.shown, 'the message is on the page');
    assert.ok(m.text.startsWith(text), m.text);
    assert.match(m.detail, /level_2_1\.plist/, 'the missing sheets are named');
    assert.ok(m.retry, 'a button to try again');
    assert.equal((await seen(tab)).errorKey, 'pictures-need-network');
    await tab.screenshot(`later/offline-without-level-2-${lang}`);
  });
}
