// The page's sound, played by the browser's Web Audio: every effect begins
// at its first sample and keeps its end whatever the browser's decoder does
// with the encoder's delay and padding, a loud pile of effects never clips,
// and the context starts with the first gesture, pauses with a hidden page
// and stays quiet with the sound switched off.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { phone } from './lib/browser.mjs';
import { RUNNING, centre, node, open, until } from './lib/game.mjs';
import { noProblems, useSite } from './lib/harness.mjs';

const site = useSite();

const audio = (page) => page.evaluate(() => window.pelmora.probe('audio'));

async function decoded(page) {
  const end = Date.now() + 20000;
  for (;;) {
    const a = await audio(page);
    if (a && a.effects.length === 4 && a.effects.every((e) => e.state !== 'decoding')) return a;
    if (Date.now() > end) assert.fail(`the four effects were not decoded: ${JSON.stringify(a)}`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
}

test('every effect plays from its first sample to its last, whatever the decoder left', async () => {
  const { page, problems, close } = await site.tab(phone);
  try {
    await open(page, site.url, { seed: 2, level: 1 });
    const a = await decoded(page);
    for (const e of a.effects) assert.equal(e.state, 'ready', `${e.name}: ${e.error}`);
    // Where the sound lies in what the browser decoded, against the span
    // that every play keeps to: nothing audible before it or after it, and
    // the sound under way within a millisecond and a half of its start.
    const found = await page.evaluate(() => window.Module.pelmoraAudio.effects.map((e) => {
      const data = e.buffer.getChannelData(0);
      let peak = 0;
      for (const v of data) peak = Math.max(peak, Math.abs(v));
      const audible = peak * 0.02;
      let first = -1;
      let last = -1;
      for (let i = 0; i < data.length; i++) {
        if (Math.abs(data[i]) > audible) {
          if (first < 0) first = i;
          last = i;
        }
      }
      return { name: e.name, rate: e.buffer.sampleRate, frames: data.length, start: e.start, count: e.count,
               first, last };
    }));
    for (const f of found) {
      const ms = (samples) => (1000 * samples) / f.rate;
      assert.ok(f.count > 0 && f.start >= 0 && f.start + f.count <= f.frames, `${f.name}: span inside the decoded samples`);
      assert.ok(f.first >= f.start, `${f.name}: the sound begins ${ms(f.start - f.first).toFixed(2)} ms before its span`);
      assert.ok(ms(f.first - f.start) <= 1.5,
        `${f.name}: ${ms(f.first - f.start).toFixed(2)} ms of silence before the sound (decoder delay left in?)`);
      assert.ok(f.last < f.start + f.count, `${f.name}: the sound's end is cut ${ms(f.last - f.start - f.count + 1).toFixed(2)} ms short`);
    }
    noProblems(problems);
  } finally {
    await close();
  }
});

test('the limiter lets one effect through as it is and keeps a pile of them under full scale', async () => {
  const { page, problems, close } = await site.tab(phone);
  try {
    await open(page, site.url, { seed: 2, level: 1 });
    await decoded(page);
    // The page's own chain, on an offline context: every effect three times
    // over at full gain, 20 ms apart; the click alone, and panned. A
    // compressor holds its gain down for its first moments, as it does when
    // the page's context starts; the sounds come 100 ms in.
    const peaks = await page.evaluate(async () => {
      const audio = window.Module.pelmoraAudio;
      const rate = audio.effects[0].buffer.sampleRate;
      const peakOf = (buffer) => {
        let peak = 0;
        for (let c = 0; c < buffer.numberOfChannels; c++) {
          for (const v of buffer.getChannelData(c)) peak = Math.max(peak, Math.abs(v));
        }
        return peak;
      };
      const mix = async (effects, copies) => {
        const ctx = new OfflineAudioContext(2, rate, rate);
        const out = audio.chain(ctx);
        let at = 0.1;
        for (let k = 0; k < copies; k++) {
          for (const effect of effects) {
            audio.source(ctx, out, effect, false, 1, 0, 1, at);
            at += 0.02;
          }
        }
        return peakOf(await ctx.startRendering());
      };
      const click = audio.effects[0];
      // Panned hard right: the left side goes quiet, the right keeps its level.
      const ctx = new OfflineAudioContext(2, rate, rate);
      audio.source(ctx, audio.chain(ctx), click, false, 1, 1, 1, 0.1);
      const panned = await ctx.startRendering();
      const side = (c) => Math.max(...panned.getChannelData(c).map(Math.abs));
      return { alone: await mix([click], 1), own: peakOf(click.buffer), pile: await mix(audio.effects, 3),
               left: side(0), right: side(1) };
    });
    assert.ok(Math.abs(peaks.alone / peaks.own - 1) < 0.03,
      `one effect alone comes out at ${peaks.alone.toFixed(3)} for a peak of ${peaks.own.toFixed(3)}`);
    assert.ok(peaks.pile < 1, `twelve effects at once peak at ${peaks.pile.toFixed(3)}`);
    assert.ok(peaks.left < 0.01 && Math.abs(peaks.right / peaks.own - 1) < 0.03,
      `panned right: left ${peaks.left.toFixed(3)}, right ${peaks.right.toFixed(3)}`);
    noProblems(problems);
  } finally {
    await close();
  }
});

test('sound starts with the first gesture, stops with the switch and pauses with a hidden page', async () => {
  const { page, problems, close } = await site.tab(phone);
  try {
    await open(page, site.url, { seed: 2, level: 1 });
    await decoded(page);
    // As a browser that waits for a gesture has it (headless ones start at once).
    await page.evaluate(() => window.Module.pelmoraAudio.ctx.suspend());
    let a = await audio(page);
    assert.equal(a.state, 'suspended');
    const start = await node(page, 'start_button');
    await page.touchscreen.tap(centre(start).x, centre(start).y);
    await until(page, (s) => s.state === RUNNING, 'the run to start');
    a = await audio(page);
    assert.equal(a.state, 'running', 'the touch started the audio context');
    assert.deepEqual(a.plays.map((p) => p.name.split('/').pop()), ['speak_click_button.mp3'],
      'the start button clicked, at once');
    assert.equal(a.skipped, 0);

    // The sound switch off: taps and buttons play nothing.
    const button = await node(page, 'sound_button');
    await page.touchscreen.tap(centre(button).x, centre(button).y);
    await until(page, (s) => s.silent === true, 'the sound to switch off');
    const before = (await audio(page)).played;
    await page.touchscreen.tap(phone.width / 2, phone.height * 0.6);
    await until(page, (s) => s.taps > 0, 'the jump to reach the game');
    assert.equal((await audio(page)).played, before, 'a jump made a sound with the sound switched off');

    // A hidden page holds the context; shown again, it goes on.
    const other = await page.browserContext().newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden');
    await page.waitForFunction(() => window.Module.pelmoraAudio.ctx.state === 'suspended');
    await page.bringToFront();
    await page.waitForFunction(() => window.Module.pelmoraAudio.ctx.state === 'running');
    await other.close();
    noProblems(problems);
  } finally {
    await close();
  }
});
