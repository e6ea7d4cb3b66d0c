// The replay parameter taps= fetches only a file of the site itself: an
// address of another origin, one that climbs out of the site, a scheme of
// any kind, a file that is not there and one that is no plan are each said
// on the console, and the game starts as usual, as for a bad seed or level.
import assert from 'node:assert/strict';

import { READY, RUNNING, nativePlan, phone, test, useSite } from './lib/harness.mjs';

const site = useSite();

// Keeps what the page says on the console with console.warn (the loader's
// words, and the game's, which come through the same way).
const recordWarnings = () => {
  window.pelmoraWarnings = [];
  const warn = console.warn;
  console.warn = function (...args) {
    window.pelmoraWarnings.push(args.map(String).join(' '));
    return warn.apply(this, args);
  };
};

test('taps= names only a file of the site; anything else is said and the game starts as usual', async () => {
  // A second origin that would answer: it must never be asked.
  const asked = [];
  const other = await site.server({ sent: asked });
  const plan = nativePlan(1, 3);
  const elsewhere = `${other.url}${plan.taps}`;
  const cases = [
    { taps: elsewhere, says: /not a file of this site/ },
    { taps: elsewhere.replace(/^http:/, ''), says: /not a file of this site/ },  // //host:port/...
    { taps: '../../etc/passwd', says: /not a file of this site/ },
    { taps: '/_test/../index.html', says: /not a file of this site/ },
    { taps: '%2e%2e/%2e%2e/etc/passwd', says: /not a file of this site/ },
    { taps: '/\\127.0.0.1/x', says: /not a file of this site/ },
    { taps: 'javascript:alert(1)', says: /not a file of this site/ },
    { taps: 'data:text/plain,120', says: /not a file of this site/ },
    { taps: '', says: /not a file of this site/ },
    { taps: '/_test/no-such-plan.txt', says: /could not be fetched \(the server answered 404/, missing: true },
    { taps: '/index.html', says: /the taps file, line 1/ },  // fetched, but no plan
  ];
  const tab = await site.tab(phone, { before: recordWarnings });
  for (const c of cases) {
    const s = await tab.open({ seed: 4, level: 1, hold: 1, taps: c.taps });
    assert.equal(s.state, READY, `taps=${c.taps}`);
    // A replay presses the start button by itself; without one the tip stays up.
    const later = await tab.stepUntil((x) => x.frames >= 150, 'the level to run a while');
    assert.equal(later.state, READY, `taps=${c.taps}: the game replayed something`);
    const warnings = await tab.evaluate(() => window.pelmoraWarnings);
    assert.ok(warnings.some((w) => c.says.test(w)), `taps=${c.taps}: no warning ${c.says} in ${JSON.stringify(warnings)}`);
    // The file that is not there is answered 404, as it should be; nothing else goes wrong.
    await tab.collect();
    const problems = tab.problems.splice(0).filter((p) => !(c.missing && /404/.test(p)));
    assert.deepEqual(problems, [], `taps=${c.taps}: the page reported errors`);
  }
  assert.deepEqual(asked, [], 'another origin was asked for the taps');

  // The site's own plan still replays: it presses the start button itself.
  await tab.open({ seed: 3, level: 1, taps: plan.taps, hold: 1 });
  await tab.stepUntil((x, r) => x.state === r, 'the replay to start the run', { frames: 150, arg: RUNNING });
});
