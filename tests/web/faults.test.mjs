// What a player sees when something is wrong: a browser without
// WebAssembly or without storage, a file the server does not have, stored
// settings that are broken. Always a clear message or the defaults, never a
// blank or frozen page.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { phone } from './lib/browser.mjs';
import { centre, node, open, reload, until } from './lib/game.mjs';
import { noProblems, shot, useSite } from './lib/harness.mjs';

const site = useSite();
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Waits for the message the page shows instead of the game.
async function pageMessage(page) {
  await page.waitForFunction(() => window.pelmora?.error, { timeout: 30000 });
  return page.evaluate(() => ({
    error: window.pelmora.error,
    shown: getComputedStyle(document.getElementById('message')).display !== 'none',
    text: document.querySelector('#message p').textContent,
    ready: window.pelmora.ready,
  }));
}

test('a browser without WebAssembly gets a message, not a blank page', async () => {
  const { page, close } = await site.tab(phone);
  try {
    await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await page.goto(site.url, { waitUntil: 'load' });
    const m = await pageMessage(page);
    assert.ok(m.shown, 'the message is on the page');
    assert.match(m.text, /WebAssembly/);
    assert.equal(m.ready, false);
    await shot(page, 'fault-no-wasm');
  } finally {
    await close();
  }
});

test('a file missing on the server is named on the page', async () => {
  const { page, close } = await site.tab(phone);
  try {
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (/\/res_(small|medium|large)\.data(\.gz)?$/.test(new URL(r.url()).pathname)) {
        r.respond({ status: 404, contentType: 'text/plain', body: 'not here' });
      } else {
        r.continue();
      }
    });
    await page.goto(site.url, { waitUntil: 'load' });
    const m = await pageMessage(page);
    assert.ok(m.shown, 'the message is on the page');
    assert.match(m.text, /res_(small|medium|large)\.data(\.gz)? could not be loaded from the server \(404/);
    await shot(page, 'fault-missing-file');
  } finally {
    await close();
  }
});

// Storage refused three ways: no IndexedDB at all, IndexedDB that throws
// when touched, and one that refuses to open (a full quota).
const refusals = {
  'no IndexedDB': () => { Object.defineProperty(window, 'indexedDB', { value: undefined }); },
  'IndexedDB that throws': () => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('denied', 'SecurityError'); } });
  },
  'IndexedDB that refuses to open': () => {
    indexedDB.open = () => { throw new DOMException('no room', 'QuotaExceededError'); };
  },
};
for (const [name, refuse] of Object.entries(refusals)) {
  test(`a browser with ${name} plays with the defaults and says once that settings are not kept`, async () => {
    const { page, problems, close } = await site.tab(phone);
    try {
      await page.evaluateOnNewDocument(refuse);
      let s = await open(page, site.url, { seed: 4, level: 1 });
      assert.equal(s.silent, false);
      assert.equal(s.saved_level, 1);
      const notice = () => page.evaluate(() => document.getElementById('notice').textContent);
      assert.equal(await notice(), 'Settings will not be kept in this browser.');
      // The switch still works for this visit; nothing is kept, and nothing is said twice.
      await page.evaluate(() => { document.getElementById('notice').textContent = ''; });
      const button = await node(page, 'sound_button');
      await page.touchscreen.tap(centre(button).x, centre(button).y);
      s = await until(page, (x) => x.silent === true, 'the sound switch to turn the sound off');
      await sleep(300);
      assert.equal(await notice(), '', 'the notice came once');
      s = await reload(page);
      assert.equal(s.silent, false, 'nothing kept over a reload');
      noProblems(problems);
    } finally {
      await close();
    }
  });
}

test('broken stored settings give the defaults and are kept aside', async () => {
  const { page, problems, close } = await site.tab(phone);
  try {
    await open(page, site.url);
    // A change makes the settings file; then it is overwritten with nonsense.
    const button = await node(page, 'sound_button');
    await page.touchscreen.tap(centre(button).x, centre(button).y);
    await until(page, (x) => x.silent === true, 'the sound switch to turn the sound off');
    await page.waitForFunction(() => !window.pelmora.saving(), { timeout: 10000 });
    const folder = await page.evaluate(() => {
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
    await page.evaluate((dir) => new Promise((ok, fail) => {
      FS.writeFile(`${dir}/settings.txt`, 'b silent 1\nthis is not a settings file\n');
      FS.syncfs(false, (err) => (err ? fail(err) : ok()));
    }), folder);
    const s = await reload(page);
    assert.equal(s.silent, false, 'the defaults');
    assert.equal(s.saved_level, 1, 'the defaults');
    const kept = await page.evaluate((dir) => FS.readdir(dir).filter((n) => n.startsWith('settings.txt.broken')), folder);
    assert.equal(kept.length, 1, `the broken file kept aside in ${folder}`);
    const text = await page.evaluate((dir, name) => FS.readFile(`${dir}/${name}`, { encoding: 'utf8' }), folder, kept[0]);
    assert.match(text, /this is not a settings file/);
    noProblems(problems);
  } finally {
    await close();
  }
});
