// What the browser keeps for the game: a stored record of any wrong shape
// is kept aside and the game goes on with what is left, saving as usual; a
// save that fails is said once and tried again at the next change; saving()
// never stays on.
import assert from 'node:assert/strict';

import { centre, phone, test, useSite } from './lib/harness.mjs';

const site = useSite();

// The folder of the settings file in the page's file system.
const settingsFolder = () => {
  const find = (dir) => {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      if (name === 'settings.txt') return dir;
      if (FS.isDir(FS.stat(`${dir}/${name}`).mode)) {
        const found = find(`${dir}/${name}`);
        if (found) return found;
      }
    }
    return null;
  };
  return find('/persist');
};

// Writes a record of a wrong kind straight into the store under `key`, as
// another program, an older version or a damaged disk might leave it.
const putRecord = (key, kind) => new Promise((ok, fail) => {
  const now = new Date();
  const bytes = new TextEncoder().encode('pelmora-settings 1\nb silent 1\n');
  const file = 0o100644;
  const records = {
    'a time that is text': { timestamp: 'yesterday', mode: file, contents: bytes },
    'a time that is a number': { timestamp: 1700000000000, mode: file, contents: bytes },
    'a time that is no date': { timestamp: new Date(NaN), mode: file, contents: bytes },
    'no time': { mode: file, contents: bytes },
    'no contents': { timestamp: now, mode: file },
    'contents that are no bytes': { timestamp: now, mode: file, contents: [112, 101] },
    'a link': { timestamp: now, mode: 0o120777, contents: bytes },
    'no mode': { timestamp: now, contents: bytes },
    'no record at all': 'junk',
    'a good file': { timestamp: now, mode: file, contents: bytes },
  };
  const open = indexedDB.open('/persist', 21);
  open.onerror = () => fail(open.error);
  open.onsuccess = () => {
    const db = open.result;
    const tx = db.transaction(['FILE_DATA'], 'readwrite');
    tx.objectStore('FILE_DATA').put(records[kind], key);
    tx.oncomplete = () => { db.close(); ok(); };
    tx.onerror = () => fail(tx.error);
  };
});

// Every record in the store: a file or folder of the game, or one kept aside.
const storedRecords = () => new Promise((ok, fail) => {
  const open = indexedDB.open('/persist', 21);
  open.onerror = () => fail(open.error);
  open.onsuccess = () => {
    const db = open.result;
    const out = {};
    const cursor = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
    cursor.onsuccess = () => {
      const c = cursor.result;
      if (!c) {
        db.close();
        ok(out);
        return;
      }
      const v = c.value;
      out[String(c.key)] = v && v.pelmoraKeptAside
        ? { from: v.pelmoraKeptAside.from, why: v.pelmoraKeptAside.why, timestamp: String(v.record && v.record.timestamp) }
        : { stored: true };
      c.continue();
    };
  };
});

const notice = (tab) => tab.evaluate(() => document.getElementById('notice').textContent);
const saved = (tab) => tab.waitFor(() => !window.pelmora.saving(), 'the settings to be written');

// Switches the sound and waits until the switch shows it and the change is written.
async function switchSound(tab, silent) {
  await tab.tap(centre(await tab.node('sound_button')));
  await tab.stepUntil((x, want) => x.silent === want, `the sound switch to make silent ${silent}`, { arg: silent });
  await saved(tab);
}

// A held game past its fade-in, with sound switched off and saved.
async function silentGame(tab) {
  await tab.open({ hold: 1 });
  await tab.stepUntil((x) => x.frames >= 130, 'the level\'s fade-in to end');
  await switchSound(tab, true);
  const folder = await tab.evaluate(settingsFolder);
  assert.ok(folder, 'a settings file in the page\'s storage');
  return folder;
}

test('every stored record of a wrong shape is kept aside; the game goes on with the rest and saves', async () => {
  const tab = await site.tab(phone);
  const folder = await silentGame(tab);
  const settings = `${folder}/settings.txt`;
  const parent = folder.slice(0, folder.lastIndexOf('/'));
  // The settings record itself goes wrong (the defaults then), and beside
  // it one record of every other wrong kind, named to sort before it.
  const wrong = { [settings]: 'a time that is text' };
  ['a time that is a number', 'a time that is no date', 'no time', 'no contents', 'contents that are no bytes',
    'a link', 'no mode', 'no record at all'].forEach((kind, i) => { wrong[`${folder}/a${i}.txt`] = kind; });
  wrong[`${parent}/nowhere/a.txt`] = 'a good file';  // its folder is not stored
  wrong['/elsewhere/a.txt'] = 'a good file';          // not in the settings folder
  for (const [key, kind] of Object.entries(wrong)) await tab.evaluate(putRecord, key, kind);

  let s = await tab.reload();
  assert.equal(s.silent, false, 'the settings record was wrong: the defaults');
  assert.equal(await notice(tab), '', 'nothing to say to the player');
  const kept = await tab.evaluate(() => window.Module.engineStorage.keptAside);
  assert.equal(kept.length, Object.keys(wrong).length, `every wrong record kept aside: ${JSON.stringify(kept)}`);
  let stored = await tab.evaluate(storedRecords);
  for (const key of Object.keys(wrong)) assert.equal(stored[key], undefined, `${key} (${wrong[key]}) is still in place`);
  // The newest five kept aside stay, as broken files do on the desktop; the
  // settings record is among them, whole.
  const aside = Object.entries(stored).filter(([, v]) => v.from);
  assert.equal(aside.length, 5, JSON.stringify(aside));
  const mine = aside.find(([, v]) => v.from === settings);
  assert.ok(mine, `the settings record kept aside: ${JSON.stringify(aside)}`);
  assert.equal(mine[1].timestamp, 'yesterday');
  assert.match(mine[1].why, /not a date/);

  // Saving goes on as before, and keeps.
  await tab.stepUntil((x) => x.frames >= 130, 'the level\'s fade-in to end');
  await switchSound(tab, true);
  s = await tab.reload();
  assert.equal(s.silent, true, 'the change after it was kept');
  stored = await tab.evaluate(storedRecords);
  assert.equal(Object.entries(stored).filter(([, v]) => v.from).length, 5, 'nothing more kept aside');
  assert.equal(await notice(tab), '');
  await tab.noProblems();
});

test('a wrong record that appears while the game runs does not stop the next save', async () => {
  const tab = await site.tab(phone);
  const folder = await silentGame(tab);
  await tab.evaluate(putRecord, `${folder}/settings.txt`, 'a time that is text');
  await switchSound(tab, false);
  await switchSound(tab, true);
  const s = await tab.reload();
  assert.equal(s.silent, true, 'the change was kept');
  assert.equal(await notice(tab), '');
  await tab.noProblems();
});

test('a save that fails is said once and tried again at the next change', async () => {
  const tab = await site.tab(phone);
  await silentGame(tab);
  // The browser's storage refuses every write for a while (a full disk).
  await tab.evaluate(() => {
    window.pelmoraPut = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () { throw new DOMException('no room', 'QuotaExceededError'); };
  });
  await switchSound(tab, false);
  assert.match(await notice(tab), /could not be saved/);
  await tab.evaluate(() => { document.getElementById('notice').textContent = ''; });
  await switchSound(tab, true);
  assert.equal(await notice(tab), '', 'said once');
  await tab.evaluate(() => { IDBObjectStore.prototype.put = window.pelmoraPut; });
  await switchSound(tab, false);
  const s = await tab.reload();
  assert.equal(s.silent, false, 'the next change after the failures was kept');
  await tab.noProblems();
});
