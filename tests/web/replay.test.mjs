// The native autopilot's winning plans replayed in the page on a 3x phone:
// the same end, frame for frame, as the simulator's. A replay runs at fixed
// frames (60 of them a display frame): the machine's speed changes how long
// it takes, not how it ends.
import assert from 'node:assert/strict';

import { nativePlan, phone, test, useSite } from './lib/harness.mjs';

const site = useSite();

for (const { level, seed } of [{ level: 1, seed: 3 }, { level: 2, seed: 11 }]) {
  test(`a native autopilot plan wins level ${level} (seed ${seed}) in the page`, async () => {
    const plan = nativePlan(level, seed);
    assert.equal(plan.result.finished, true, 'the native autopilot finished');
    assert.match(plan.result.state, /^GAME_STATE_WON/, 'the native autopilot won');
    const tab = await site.tab(phone);
    await tab.open({ seed, level, taps: plan.taps, speed: 60 });
    // A page that goes on well past the native end will not finish.
    const s = await tab.until((x, end) => x.finished || x.frames > end + 600,
      `the replay of level ${level} to finish`, { timeout: 600000, arg: plan.result.frames });
    assert.ok(s.finished, `the replay went on past frame ${plan.result.frames}: ${JSON.stringify(s)}`);
    await tab.screenshot(`phone-replay-level${level}`);
    const { clearance, seconds, ...expected } = plan.result;
    for (const [key, value] of Object.entries(expected)) {
      assert.deepEqual(s[key], value, `${key}: the page ${JSON.stringify(s[key])}, native ${JSON.stringify(value)}`);
    }
    assert.ok(Math.abs(s.seconds - seconds) < 0.02, `seconds: the page ${s.seconds}, native ${seconds}`);
    if (level === 1) assert.equal(s.saved_level, 2, 'a won level 1 saves level 2');
    await tab.noProblems();
  });
}
