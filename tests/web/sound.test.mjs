// The page's sound, played by the browser's Web Audio, in every engine:
// every effect begins at its first sample and keeps its end whatever the
// browser's decoder does with the encoder's delay and padding, a loud pile
// of effects never clips, and the context starts with the first gesture,
// stays quiet with the sound switched off and pauses with a hidden page.
import assert from 'node:assert/strict';

import { RUNNING, centre, engine, phone, test, useSite } from './lib/harness.mjs';

const site = useSite();

const audio = (tab) => tab.evaluate(() => window.pelmora.probe('audio'));
const decoded = (tab) => tab.waitFor(() => {
  const a = window.pelmora && window.pelmora.probe('audio');
  return a && a.effects.length === 4 && a.effects.every((e) => e.state !== 'decoding') && a;
}, 'the four effects to be decoded');

test('every effect plays from its first sample to its last, whatever the decoder left', async (t) => {
  const tab = await site.tab(phone);
  await tab.open({ seed: 2, level: 1, hold: 1 });
  for (const e of (await decoded(tab)).effects) assert.equal(e.state, 'ready', `${e.name}: ${e.error}`);
  // Where the sound lies in what the browser decoded, against the span that
  // every play keeps to: the sound under way (a tenth of its peak) within
  // 3 ms of the span's start, never before it, and nothing audible (a
  // fiftieth) after its end. (A decoder that keeps the encoder's delay also
  // keeps a faint pre-echo of the first sound in it.)
  const found = await tab.evaluate(() => window.Module.engineAudio.effects.map((e) => {
    const data = e.buffer.getChannelData(0);
    let peak = 0;
    for (let i = 0; i < data.length; i++) peak = Math.max(peak, Math.abs(data[i]));
    let first = -1;
    let last = -1;
    for (let i = 0; i < data.length; i++) {
      if (first < 0 && Math.abs(data[i]) > peak * 0.1) first = i;
      if (Math.abs(data[i]) > peak * 0.02) last = i;
    }
    return { name: e.name.split('/').pop(), rate: e.buffer.sampleRate, frames: data.length, start: e.start,
             count: e.count, first, last };
  }));
  // Whether this engine's decoder read the encoder's info frame, for the record.
  t.diagnostic(found.map((f) => `${f.name}: ${f.frames} samples decoded, the sound ${f.count} from ${f.start}`).join('; '));
  for (const f of found) {
    const ms = (samples) => ((1000 * samples) / f.rate).toFixed(2);
    assert.ok(f.count > 0 && f.start >= 0 && f.start + f.count <= f.frames, `${f.name}: its span lies in the decoded samples`);
    assert.ok(f.first >= f.start, `${f.name}: the sound begins ${ms(f.start - f.first)} ms before its span`);
    assert.ok(f.first - f.start <= 0.003 * f.rate,
      `${f.name}: ${ms(f.first - f.start)} ms of silence before the sound (the decoder's delay left in?)`);
    assert.ok(f.last < f.start + f.count, `${f.name}: the sound's end is cut ${ms(f.last - f.start - f.count + 1)} ms short`);
  }
  await tab.noProblems();
});

test('a decoder that keeps the encoder\'s delay and padding in gets them cut off', async (t) => {
  const tab = await site.tab(phone);
  await tab.open({ seed: 2, level: 1, hold: 1 });
  await decoded(tab);
  // Each effect with its info frame's encoder name changed: decoders that
  // drop the delay and padding know them by that name, and now keep them
  // (some keep their own delay as well). The page reads the frame all the
  // same, and what it cuts out must be the very sound it plays from the
  // file as it is.
  const found = await tab.evaluate(async () => {
    const audio = window.Module.engineAudio;
    const out = [];
    for (const e of audio.effects) {
      const bytes = e.bytes.slice();
      const at = new TextDecoder('latin1').decode(bytes.subarray(0, 8192)).indexOf('LAME');
      if (at < 0) return `no encoder name in ${e.name}`;
      bytes.set([88, 88, 88, 88], at);
      const buffer = await new Promise((ok, no) => audio.ctx.decodeAudioData(bytes.slice().buffer, ok, no));
      const data = buffer.getChannelData(0);
      const span = audio.spanOf(bytes, buffer.length, buffer.sampleRate) || [0, buffer.length];
      const sound = e.buffer.getChannelData(0).subarray(e.start, e.start + e.count);
      let energy = 0;
      let off = 0;
      for (let i = 0; i < sound.length; i++) {
        energy += sound[i] * sound[i];
        const d = (data[span[0] + i] ?? 0) - sound[i];
        off += d * d;
      }
      out.push({ name: e.name.split('/').pop(), frames: data.length, start: span[0], count: span[1],
                 sound: sound.length, off: off / energy });
    }
    return out;
  });
  assert.equal(typeof found, 'object', found);
  t.diagnostic(found.map((f) => `${f.name}: ${f.frames} samples decoded, the sound ${f.count} from ${f.start}`).join('; '));
  for (const f of found) {
    assert.equal(f.count, f.sound, `${f.name}: the cut sound is as long as the sound`);
    assert.ok(f.off < 0.01, `${f.name}: the cut sound differs from the sound by ${(100 * f.off).toFixed(1)}% of its energy`);
  }
  await tab.noProblems();
});

test('the limiter lets one effect through as it is and keeps a pile of them under full scale', async () => {
  const tab = await site.tab(phone);
  await tab.open({ seed: 2, level: 1, hold: 1 });
  await decoded(tab);
  // The page's own chain and plays, on an offline context: every effect
  // three times over at full gain, 20 ms apart; the click alone, and panned
  // hard right.
  const peaks = await tab.evaluate(async () => {
    const audio = window.Module.engineAudio;
    const rate = audio.effects[0].buffer.sampleRate;
    const peak = (buffer, channel) => {
      let p = 0;
      for (let c = 0; c < buffer.numberOfChannels; c++) {
        if (channel !== undefined && c !== channel) continue;
        const data = buffer.getChannelData(c);
        for (let i = 0; i < data.length; i++) p = Math.max(p, Math.abs(data[i]));
      }
      return p;
    };
    const render = (plays) => {
      const ctx = new OfflineAudioContext(2, rate, rate);
      const chain = audio.chain(ctx);
      plays.forEach(([effect, pan, at]) => audio.source(chain, effect, false, 1, pan, 1, at));
      return ctx.startRendering();
    };
    const click = audio.effects[0];
    const pile = [];
    for (let k = 0; k < 3; k++) audio.effects.forEach((e, i) => pile.push([e, 0, 0.02 * (4 * k + i)]));
    const alone = await render([[click, 0, 0]]);
    const panned = await render([[click, 1, 0]]);
    return { own: peak(click.buffer), alone: peak(alone), pile: peak(await render(pile)),
             left: peak(panned, 0), right: peak(panned, 1) };
  });
  assert.ok(Math.abs(peaks.alone / peaks.own - 1) < 0.03,
    `one effect alone comes out at ${peaks.alone.toFixed(3)} for a peak of ${peaks.own.toFixed(3)}`);
  // Under full scale, and brought down only as far as that needs.
  assert.ok(peaks.pile < 1 && peaks.pile > 0.9, `twelve effects at once peak at ${peaks.pile.toFixed(3)}`);
  assert.ok(peaks.left < 0.01 && Math.abs(peaks.right / peaks.own - 1) < 0.03,
    `panned right: left ${peaks.left.toFixed(3)}, right ${peaks.right.toFixed(3)} for ${peaks.own.toFixed(3)}`);
  await tab.noProblems();
});

// What the page asks of its audio context, recorded: a browser without a
// sound device (as a test machine may be) never lets a context run, so the
// tests look at the asking, and at the state only where it can change.
const recordContext = (tab) => tab.evaluate(() => {
  const ctx = window.Module.engineAudio.ctx;
  window.contextCalls = [];
  for (const name of ['resume', 'suspend']) {
    const real = ctx[name].bind(ctx);
    ctx[name] = () => { window.contextCalls.push(name); return real(); };
  }
});
const contextCalls = (tab) => tab.evaluate(() => window.contextCalls);
// The context as a browser that waits for a gesture has it (headless ones
// may start it at once); the suspend is not waited on: without a sound
// device some never settle it.
async function waitingForAGesture(tab) {
  const first = await tab.evaluate(() => {
    const ctx = window.Module.engineAudio.ctx;
    if (ctx.state === 'running') ctx.suspend();
    return ctx.state;
  });
  if (first === 'running') {
    await tab.waitFor(() => window.pelmora.probe('audio').state !== 'running', 'the context to wait');
  }
}

test('the first gesture starts the sound and the sound switch stops it', async () => {
  const tab = await site.tab(phone);
  await tab.open({ seed: 2, level: 1, hold: 1 });
  await decoded(tab);
  await waitingForAGesture(tab);
  await recordContext(tab);
  await tab.stepUntil((s) => s.frames >= 130, 'the tip dialog to be in place');
  assert.deepEqual(await contextCalls(tab), [], 'nothing starts the sound before a gesture');
  await tab.tap(centre(await tab.node('start_button')));
  await tab.stepUntil((s, r) => s.state === r, 'the run to start', { arg: RUNNING });
  assert.equal((await contextCalls(tab))[0], 'resume', 'the touch starts the audio context');
  let a = await audio(tab);
  assert.deepEqual(a.plays.map((p) => p.name.split('/').pop()), ['speak_click_button.mp3'],
    'the start button clicked, in the frame that took the touch');
  assert.equal(a.skipped, 0);

  // A jump sounds; with the switch off, a jump plays nothing.
  await tab.tap(phone.width / 2, phone.height * 0.6);
  await tab.stepUntil((s) => s.taps === 1, 'the jump to reach the game');
  a = await audio(tab);
  assert.equal(a.plays.at(-1).name.split('/').pop(), 'speak_touch_screen.mp3');
  await tab.tap(centre(await tab.node('sound_button')));
  await tab.stepUntil((s) => s.silent === true, 'the sound to switch off');
  const played = (await audio(tab)).played;
  await tab.tap(phone.width / 2, phone.height * 0.6);
  await tab.stepUntil((s) => s.taps === 2, 'the second jump to reach the game');
  assert.equal((await audio(tab)).played, played, 'a jump sounded with the sound switched off');
  await tab.noProblems();
});

test('a hidden page holds the sound, and lets it go on with the first touch when it shows', { engines: ['chromium', 'firefox'], needs: ['pages'] }, async () => {
  const tab = await site.tab(phone);
  await tab.open({ seed: 2, level: 1 });
  await decoded(tab);
  await tab.tap(phone.width / 2, phone.height * 0.9);  // a gesture beside the dialog's button
  await recordContext(tab);
  const page = tab.raw;
  const other = await page.browserContext().newPage();
  try {
    await other.bringToFront();
    await tab.waitFor(() => document.visibilityState === 'hidden', 'the page to be hidden');
    await tab.waitFor(() => window.contextCalls.includes('suspend'), 'the context to be held');
    await page.bringToFront();
    await tab.waitFor(() => document.visibilityState === 'visible', 'the page to show');
  } finally {
    await other.close();
  }
  // Shown, the game waits frozen for the player, and its sound with it.
  await tab.node('start_button');
  assert.deepEqual(await contextCalls(tab), ['suspend'], 'the sound went on before the player touched the screen');
  await tab.tap(phone.width / 2, phone.height * 0.9);
  await tab.waitFor(() => window.contextCalls.at(-1) === 'resume', 'the context to go on');
  const calls = await contextCalls(tab);
  assert.deepEqual([...new Set(calls)], ['suspend', 'resume'], calls.join(', '));
  await tab.noProblems();
});

// The gesture as a phone has it: iOS lets a page start its sound only in a
// touch's end (touchend, or the pointerup of a touch), and a page whose
// touches SDL handles may see no mouse event after a tap at all. So each
// of those alone must start it: here every other gesture event is stopped
// before the page sees it. Chromium and Firefox are touched; WebKit's driver
// clicks, and there a pointerup alone is left through.
const onlyEvent = (type) => `() => {
  for (const t of ['touchstart', 'touchend', 'pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'keydown']) {
    if (t !== '${type}') window.addEventListener(t, (e) => e.stopImmediatePropagation(), true);
  }
}`;
for (const [type, engines] of [['touchend', ['chromium', 'firefox']], ['pointerup', ['chromium', 'firefox', 'webkit']]]) {
  test(`a ${type} alone starts the sound`, { engines }, async () => {
    // The harness puts `before` into the page as its source text, so a source with the type in it will do.
    const tab = await site.tab(phone, { before: onlyEvent(type) });
    await tab.open({ seed: 2, level: 1, hold: 1 });
    await decoded(tab);
    await waitingForAGesture(tab);
    await recordContext(tab);
    await tab.stepUntil((s) => s.frames >= 130, 'the tip dialog to be in place');
    await tab.tap(phone.width / 2, phone.height * 0.9);
    // Asked within the event's own handler, as a phone wants it.
    assert.deepEqual([...new Set(await contextCalls(tab))], ['resume'], `the ${type} did not start the context`);
    assert.equal((await audio(tab)).gesture, type);
    // Chromium grants what its driver's touch asks, and runs the context.
    if (engine === 'chromium') {
      await tab.waitFor(() => window.pelmora.probe('audio').state === 'running', 'the context to run');
    }
    await tab.noProblems();
  });
}
