// A broken picture of level 2 on the page: the page shows the message that
// names it instead of the game, never a black canvas that runs on. Level 2's
// sheets come after the first frame; a picture that is not one at all is
// named as level 2 starts, one broken past its header the same at the
// switch from level 1.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { centre, nativePlan, phone, test, useSite, work } from './lib/harness.mjs';

const site = useSite();

// A copy of the built site whose level_2_1.webp, in every picture set (in
// the set's package of level 2's sheets), has its bytes from `keep` on
// replaced by `fill` (the data packages are sent plain: their gzipped twins
// are left out).
function siteWithBrokenLevel2(name, keep, fill) {
  const root = path.join(work, `site-${name}`);
  fs.rmSync(root, { recursive: true, force: true });
  fs.cpSync(process.env.PELMORA_WEB_SITE, root, { recursive: true });
  for (const set of ['res_small', 'res_medium', 'res_large']) {
    const pack = `${set}_level2`;
    const index = fs.readFileSync(path.join(root, `${pack}.js`), 'utf8');
    const at = new RegExp(`"filename": *"/assets/${set}/level_2_1\\.webp", *"start": *(\\d+), *"end": *(\\d+)`).exec(index);
    assert.ok(at, `level_2_1.webp in ${pack}.js`);
    const data = fs.readFileSync(path.join(root, `${pack}.data`));
    data.fill(fill, Number(at[1]) + keep, Number(at[2]));
    fs.writeFileSync(path.join(root, `${pack}.data`), data);
    fs.rmSync(path.join(root, `${pack}.data.gz`), { force: true });
  }
  const files = JSON.parse(fs.readFileSync(path.join(root, 'files.json'), 'utf8'));
  for (const key of Object.keys(files.gz ?? {})) if (/^res_.*\.data$/.test(key)) delete files.gz[key];
  fs.writeFileSync(path.join(root, 'files.json'), JSON.stringify(files));
  return root;
}

async function pageMessage(tab) {
  await tab.waitFor(() => window.pelmora && window.pelmora.error, 'the page\'s message', { timeout: 300000 });
  return tab.evaluate(() => ({
    shown: getComputedStyle(document.getElementById('message')).display !== 'none',
    // What went wrong, with the file, is the detail line under the message.
    text: document.querySelector('#message .text').textContent + ' ' +
          document.querySelector('#message .detail').textContent,
  }));
}

test('a picture of level 2 that is none stops level 2\'s start with its name', async () => {
  const server = await site.server({ root: siteWithBrokenLevel2('garbage', 0, 'garbage ') });
  const tab = await site.tab(phone, { server });
  await tab.visit({ level: 2 });
  const m = await pageMessage(tab);
  assert.ok(m.shown, 'the message is on the page');
  assert.match(m.text, /level 2 could not be built \(sheet \/assets\/res_large\/level_2_1\.plist: .*level_2_1\.webp/);
  await tab.screenshot('fault-broken-level-2-picture');
});

test('a picture of level 2 broken past its header stops the game at the switch with its name', { engines: ['chromium'] }, async () => {
  // Its header (signature and size) stays: the start finds nothing wrong.
  const server = await site.server({ root: siteWithBrokenLevel2('cut', 33, 0) });
  const tab = await site.tab(phone, { server });
  const plan = nativePlan(1, 3);
  await tab.open({ seed: 3, level: 1, taps: plan.taps, speed: 20 });
  const s = await tab.until((x) => x.finished, 'level 1 to be won', { timeout: 300000 });
  assert.equal(s.state, 'GAME_STATE_WON_LEVEL');
  await tab.tap(centre(await tab.node('message_button')));
  const m = await pageMessage(tab);
  assert.ok(m.shown, 'the message is on the page');
  assert.match(m.text, /level 2 could not be built \(sheet \/assets\/res_large\/level_2_1\.plist: cannot load texture \/assets\/res_large\/level_2_1\.webp/);
  // The game stopped: no frame runs behind the message.
  const frames = (await tab.state()).frames;
  await tab.displayFrames(30);
  assert.equal((await tab.state()).frames, frames, 'frames ran on behind the message');
  await tab.screenshot('fault-level-2-picture-at-the-switch');
});
