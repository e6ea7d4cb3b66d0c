// The page's sound, measured in chromium (bench.mjs runs it on the slowed
// 3x phone):
// - a trace of 30 s of level 2 played from its plan, counted for audio
//   callbacks on the page's main thread (a ScriptProcessorNode's
//   'audioprocess' events: the mixing that SDL's browser audio did there),
//   beside the sounds that played in that time;
// - taps on a running level 1: how long after the touch event each jump's
//   sound was started, in time and in display frames, and the latency that
//   the audio context itself adds after that.

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function ready(page) {
  await page.waitForFunction(() => window.pelmora && (window.pelmora.ready || window.pelmora.error),
                             { timeout: 180000, polling: 100 });
  const error = await page.evaluate(() => window.pelmora.error);
  if (error) throw new Error(error);
}

const soundsPlayed = (page) => page.evaluate(() => window.pelmora.probe('audio')?.played ?? 0);

export async function traceLevel2(page, base, query, seconds = 30) {
  await page.goto(`${base}/?${query}`);
  await ready(page);
  const before = await soundsPlayed(page);
  await page.tracing.start({ categories: ['devtools.timeline'] });
  await sleep(seconds * 1000);
  const trace = JSON.parse(new TextDecoder().decode(await page.tracing.stop()));
  const events = trace.traceEvents ?? trace;
  // The renderer's main thread: where the page's own scripts run.
  const main = new Set(events.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
    .map((e) => `${e.pid}:${e.tid}`));
  const onMain = (e) => main.has(`${e.pid}:${e.tid}`);
  // A ScriptProcessorNode's handler runs as a function call of its own
  // ("...onaudioprocess"), or as an 'audioprocess' event where one listens.
  const callbacks = events.filter((e) => onMain(e) &&
    ((e.name === 'EventDispatch' && e.args?.data?.type === 'audioprocess') ||
     (e.name === 'FunctionCall' && /audioprocess/i.test(e.args?.data?.functionName ?? ''))));
  const busy = callbacks.reduce((sum, e) => sum + (e.dur ?? 0), 0) / 1000;
  return { seconds, callbacks: callbacks.length, callbackMs: busy, sounds: (await soundsPlayed(page)) - before };
}

export async function tapToSound(page, base, viewport, taps = 12) {
  // Every touch's time, and every display frame's, as the page sees them.
  await page.evaluateOnNewDocument(() => {
    window.benchTouches = [];
    window.benchFrames = [];
    window.addEventListener('touchstart', (e) => window.benchTouches.push(e.timeStamp), true);
    const tick = (t) => { window.benchFrames.push(t); requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  await page.goto(`${base}/?seed=5&level=1`);
  await ready(page);
  const start = await page.waitForFunction(() => window.pelmora.layout()?.nodes?.start_button, { timeout: 30000 });
  const box = await start.jsonValue();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  await page.waitForFunction(() => window.pelmora.state()?.state === 'GAME_STATE_RUNNING', { timeout: 30000 });
  // The jumps are touches made in the page itself, a quarter of a second
  // apart: through DevTools each tap of a slowed browser takes longer than
  // Tom takes to fall.
  const seen = await page.evaluate(async (taps, x, y) => {
    const canvas = document.querySelector('canvas');
    const touch = (type, id) => {
      const t = new Touch({ identifier: id, target: canvas, clientX: x, clientY: y });
      canvas.dispatchEvent(new TouchEvent(type, { bubbles: true, cancelable: true, touches: type === 'touchend' ? [] : [t],
                                                  targetTouches: type === 'touchend' ? [] : [t], changedTouches: [t] }));
    };
    const from = window.benchTouches.length;
    for (let i = 0; i < taps; i++) {
      touch('touchstart', i + 1);
      touch('touchend', i + 1);
      await new Promise((ok) => setTimeout(ok, 250));
    }
    return { touches: window.benchTouches.slice(from), frames: window.benchFrames, audio: window.pelmora.probe('audio') };
  }, taps, viewport.width / 2, viewport.height * 0.6);
  // Each touch with the jump sound that followed it, before the next touch.
  const plays = seen.audio.plays.filter((p) => p.name.endsWith('speak_touch_screen.mp3'));
  const delays = [];
  const frames = [];
  seen.touches.forEach((t, i) => {
    const next = seen.touches[i + 1] ?? Infinity;
    const play = plays.find((p) => p.at >= t && p.at < next);
    if (!play) return;
    delays.push(play.at - t);
    // Display frames that began after the touch, up to the one that started its sound.
    frames.push(seen.frames.filter((f) => f > t && f <= play.at).length);
  });
  const median = (v) => { const s = [...v].sort((a, b) => a - b); return s.length ? s[(s.length - 1) >> 1] : NaN; };
  return {
    taps: seen.touches.length, heard: delays.length,
    medianMs: median(delays), maxMs: Math.max(...delays), medianFrames: median(frames), maxFrames: Math.max(...frames),
    contextLatencyMs: 1000 * ((seen.audio.baseLatency || 0) + (seen.audio.outputLatency || 0)),
  };
}
