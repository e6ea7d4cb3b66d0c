// What a player sees when something is wrong: a browser without
// WebAssembly or without storage, a file the server does not have, stored
// settings that are broken. Always a clear message or the defaults, never a
// blank or frozen page. Each fault comes from the test's own server: a
// script at the top of the page, or a 404, the same in every engine.
import assert from 'node:assert/strict';

import { centre, faults, phone, test, useSite } from './lib/harness.mjs';

const site = useSite();

// The message the page shows instead of the game.
async function pageMessage(tab) {
  await tab.waitFor(() => window.pelmora && window.pelmora.error, 'the page\'s message');
  return tab.evaluate(() => ({
    error: window.pelmora.error,
    shown: getComputedStyle(document.getElementById('message')).display !== 'none',
    text: document.querySelector('#message .text').textContent,
    detail: document.querySelector('#message .detail').textContent,
    retry: document.querySelector('#message button').hidden ? null : document.querySelector('#message button').textContent,
    ready: window.pelmora.ready,
  }));
}

test('a browser without WebAssembly gets a message, not a blank page', async () => {
  const tab = await site.tab(phone, { before: faults.noWebAssembly });
  await tab.visit();
  const m = await pageMessage(tab);
  assert.ok(m.shown, 'the message is on the page');
  assert.match(m.text, /WebAssembly/);
  assert.equal(m.ready, false);
  await tab.screenshot('fault-no-wasm');
});

// A fault of the program while it runs (here one the test makes: a read far
// outside the program's memory, in a display frame's callback as the game's
// own frame would meet it) stops the game with the page's message, never a
// canvas that stands still with nothing said.
test('a fault of the running program stops the game with a message', async () => {
  const tab = await site.tab(phone);
  await tab.open({ hold: 1 });
  await tab.waitFor(() => window.pelmora.ready, 'the first frame');
  await tab.evaluate(() => { requestAnimationFrame(() => Module._engine_probe(-16)); });
  const m = await pageMessage(tab);
  assert.ok(m.shown, 'the message is on the page');
  assert.equal(m.text, 'The game stopped.');
  assert.match(m.detail, /out of bounds/i, 'what went wrong in the detail line');
  assert.equal(m.retry, 'Try again');
  await tab.screenshot('fault-running-program');
});

// The player's language, chosen by the game's own rule: English, and Chinese.
for (const [lang, text, retry] of [
  ['en-US', 'A file of the game is missing on the server.', 'Try again'],
  ['zh-CN', '服务器上缺少游戏的一个文件。', '重试'],
]) {
  test(`a file missing on the server is said in the player's language (${lang}) and named`, async () => {
    const tab = await site.tab(phone, { lang, missing: /\/res_(small|medium|large)\.data(\.gz)?$/ });
    await tab.visit();
    const m = await pageMessage(tab);
    assert.ok(m.shown, 'the message is on the page');
    assert.equal(m.text, text);
    assert.match(m.detail, /^res_(small|medium|large)\.data(\.gz)?: 404/, 'the file in the detail line');
    assert.equal(m.retry, retry);
    await tab.screenshot(`fault-missing-file-${lang}`);
  });
}

// Storage refused three ways: no IndexedDB at all, IndexedDB that throws
// when touched, and one that refuses to open (a full quota).
for (const [name, refuse] of Object.entries(faults.storage)) {
  test(`a browser with ${name} plays with the defaults and says once that settings are not kept`, async () => {
    const tab = await site.tab(phone, { before: refuse });
    let s = await tab.open({ seed: 4, level: 1, hold: 1 });
    assert.equal(s.silent, false);
    assert.equal(s.saved_level, 1);
    const notice = () => tab.evaluate(() => document.getElementById('notice').textContent);
    assert.equal(await notice(), 'Settings will not be kept in this browser.');
    await noticeCentred(tab);
    // The switch still works for this visit; nothing is kept, and nothing is said twice.
    await tab.evaluate(() => { document.getElementById('notice').textContent = ''; });
    await tab.stepUntil((x) => x.frames >= 130, 'the level\'s fade-in to end');
    await tab.tap(centre(await tab.node('sound_button')));
    await tab.stepUntil((x) => x.silent === true, 'the sound switch to turn the sound off');
    await tab.step(20);
    assert.equal(await notice(), '', 'the notice came once');
    s = await tab.reload();
    assert.equal(s.silent, false, 'nothing kept over a reload');
    await tab.noProblems();
  });
}

// The notice stands in the middle of the screen, as wide as its text. The
// page hides it again after six seconds, which a busy machine may pass
// before the test looks: its box is measured shown all the same.
async function noticeCentred(tab) {
  const r = await tab.evaluate(() => {
    const notice = document.getElementById('notice');
    const shown = notice.style.display;
    notice.style.display = 'block';
    const box = notice.getBoundingClientRect();
    notice.style.display = shown;
    return { x: box.x, width: box.width, lines: Math.round(box.height / 19), vw: innerWidth };
  });
  assert.ok(Math.abs(r.x + r.width / 2 - r.vw / 2) <= 1, `the notice is not centred: ${JSON.stringify(r)}`);
  assert.ok(r.width <= r.vw - 32 + 0.5, `the notice is wider than the screen: ${JSON.stringify(r)}`);
}

test('a zh-CN browser is told in Chinese that settings are not kept, the notice centred', async () => {
  const tab = await site.tab(phone, { lang: 'zh-CN', before: faults.storage['no IndexedDB'] });
  const s = await tab.open({ seed: 4, level: 1, hold: 1 });
  assert.equal(s.language, 'zh', 'the game speaks Chinese too');
  assert.equal(await tab.evaluate(() => window.pelmora.language), 'zh');
  assert.equal(await tab.evaluate(() => document.getElementById('notice').textContent), '这个浏览器不会保存设置。');
  await noticeCentred(tab);
  await tab.screenshot('fault-no-storage-zh');
  await tab.noProblems();
});

test('broken stored settings give the defaults and are kept aside', async () => {
  const tab = await site.tab(phone);
  await tab.open({ hold: 1 });
  // A change makes the settings file; then it is overwritten with nonsense.
  await tab.stepUntil((x) => x.frames >= 130, 'the level\'s fade-in to end');
  await tab.tap(centre(await tab.node('sound_button')));
  await tab.stepUntil((x) => x.silent === true, 'the sound switch to turn the sound off');
  await tab.waitFor(() => !window.pelmora.saving(), 'the settings to be written');
  const folder = await tab.evaluate(() => {
    const find = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const p = `${dir}/${name}`;
        if (name === 'settings.txt') return dir;
        if (FS.isDir(FS.stat(p).mode)) {
          const found = find(p);
          if (found) return found;
        }
      }
      return null;
    };
    return find('/persist');
  });
  assert.ok(folder, 'a settings file in the page\'s storage');
  await tab.evaluate((dir) => new Promise((ok, fail) => {
    FS.writeFile(`${dir}/settings.txt`, 'b silent 1\nthis is not a settings file\n');
    FS.syncfs(false, (err) => (err ? fail(err) : ok()));
  }), folder);
  const s = await tab.reload();
  assert.equal(s.silent, false, 'the defaults');
  assert.equal(s.saved_level, 1, 'the defaults');
  const kept = await tab.evaluate((dir) => FS.readdir(dir).filter((n) => n.startsWith('settings.txt.broken')), folder);
  assert.equal(kept.length, 1, `the broken file kept aside in ${folder}`);
  const text = await tab.evaluate((dir, name) => FS.readFile(`${dir}/${name}`, { encoding: 'utf8' }), folder, kept[0]);
  assert.match(text, /this is not a settings file/);
  await tab.noProblems();
});
