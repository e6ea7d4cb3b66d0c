// The browser benchmark (scripts/bench --web): the built site in each browser
// engine of the browser suite (chromium, firefox-esr, WebKitGTK, through the
// suite's own adapters), for each profile below: the bytes of a first visit
// (before the first frame, and in all once the page is idle),
// the time to the first frame, the program's work per frame at the densest
// stretch of level 2, and its memory there; then the engines side by side,
// each as a ratio to chromium's figure from the same run; and in chromium,
// the page's sound on the slowed phone (sound.mjs).
//
// The machine may be busy: every figure is the median of --repeat visits
// (3), and the engines take turns within each repetition, so that a burst of
// other work weighs on all of them alike.
//
// usage: node bench/web/bench.mjs --site DIR --stretch JSON --taps FILE [--json OUT] [--repeat N]
//   --stretch  what `pelmora_bench_probe stretch 2` printed (seed, first frame, length)
//   --taps     a native autopilot plan of level 2 with that seed
// PELMORA_BROWSERS picks the engines (default: every one installed).
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

import { tapToSound, traceLevel2 } from './sound.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { adapters, ENGINES } = await import(path.join(root, 'tests/web/lib/engines/index.mjs'));

// A profile is a device, and (where a phone's slower processor matters) a
// CPU slow-down for chromium to emulate: `cpuThrottle` > 1 divides the
// machine's speed (CDP's Emulation.setCPUThrottlingRate, which the other
// engines' drivers lack). Add profiles here.
const phone3x = { width: 390, height: 844, scale: 3, touch: true, mobile: true };
const profiles = [
  { name: '3x phone 390 x 844', device: phone3x },
  // A mid-range phone: the same screen with a processor four times slower.
  { name: '3x phone 390 x 844', device: phone3x, cpuThrottle: 4 },
  { name: '2x phone 360 x 640', device: { width: 360, height: 640, scale: 2, touch: true, mobile: true } },
  { name: 'desktop 1280 x 800', device: { width: 1280, height: 800, scale: 1, touch: false, mobile: false } },
];

function option(name) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
}
const site = option('--site');
const stretch = JSON.parse(option('--stretch') || 'null');
const tapsFile = option('--taps');
const repeat = Number(option('--repeat') ?? 3);
if (!site || !stretch || !tapsFile || !(repeat >= 1)) {
  console.error('usage: node bench/web/bench.mjs --site DIR --stretch JSON --taps FILE [--json OUT] [--repeat N]');
  process.exit(2);
}

// The engines: as the browser suite picks them.
const asked = process.env.PELMORA_BROWSERS?.split(',').map((s) => s.trim()).filter(Boolean);
const engines = [];
for (const name of ENGINES) {
  if (asked && !asked.includes(name)) continue;
  const why = adapters[name].missing();
  if (why) {
    if (asked) {
      console.error(`bench: ${name} was asked for, but ${why}`);
      process.exit(1);
    }
    process.stderr.write(`bench: skipping ${name}: ${why}\n`);
  } else {
    engines.push(name);
  }
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json' };
// Every body this server sends, byte for byte: a plain static server, which
// compresses nothing, so this is what a first visit costs on the wire.
let sentBytes = 0;
let sentFiles = [];
let sentSizes = [];  // the bytes of each of sentFiles
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://x');
  const name = url.pathname === '/' ? '/index.html' : url.pathname;
  const file = url.pathname === '/bench-taps.txt' ? tapsFile : path.join(site, path.normalize(name));
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
    sentBytes += data.length;
    sentFiles.push(name);
    sentSizes.push(data.length);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    res.end(data);
  });
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const base = `http://127.0.0.1:${server.address().port}`;

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
async function waitFor(tab, fn, arg, timeout = 300000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await tab.evaluate(fn, arg)) return;
    if (Date.now() > end) throw new Error(`timed out after ${timeout / 1000} s: ${fn}`);
    await sleep(100);
  }
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-bench-web-'));
const browsers = {};
async function freshTab(engine, profile) {
  browsers[engine] ??= await adapters[engine].launch({ work: path.join(work, engine) });
  const tab = await browsers[engine].tab(profile.device, []);
  if (profile.cpuThrottle > 1) {
    // Chromium's own CDP, through the suite's escape hatch.
    const cdp = await tab.raw.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: profile.cpuThrottle });
  }
  return tab;
}

async function firstVisit(engine, profile) {
  const tab = await freshTab(engine, profile);
  try {
    const sentBefore = sentBytes;
    sentFiles = [];
    sentSizes = [];
    await tab.goto(base + '/');
    await waitFor(tab, () => window.pelmora && (window.pelmora.ready || window.pelmora.error));
    const seen = await tab.evaluate(() => ({ error: window.pelmora.error, firstFrameMs: window.pelmora.firstFrameMs,
                                             set: window.pelmora.pictureSet }));
    if (seen.error) throw new Error(`${engine}, ${profile.name}: ${seen.error}`);
    // In all, once the page is idle: its files kept for offline play (the
    // service worker's own fetches included), level 2's sheets of this set
    // and the other sets fetched in the background.
    await waitFor(tab, () => window.pelmora.kept && window.pelmora.later &&
                             window.pelmora.laterPictures !== 'fetching', undefined, 120000).catch(() => {});
    const idleBytes = sentBytes - sentBefore;
    // What the first frame waited for: everything before the first file
    // that only the first frame starts (the service worker, registered then
    // and fetching its copy of the page at once; level 2's sheets; another
    // set), however late the poll above saw the frame.
    const other = (f) => f === '/sw.js' || f.includes('_level2') ||
                         (/res_(small|medium|large)/.test(f) && !f.includes(seen.set));
    const cut = sentFiles.findIndex(other);
    const before = cut < 0 ? sentFiles.length : cut;
    const bytes = sentSizes.slice(0, before).reduce((sum, b) => sum + b, 0);
    const files = [...new Set(sentFiles.slice(0, before))];
    const requests = before;
    // What a server that compresses would send (ours does not).
    let gzipped = 0;
    for (const name of files) {
      const local = path.join(site, name);
      if (fs.existsSync(local)) gzipped += zlib.gzipSync(fs.readFileSync(local), { level: 9 }).length;
    }
    return { bytes, idleBytes, gzipped, requests, firstFrameMs: seen.firstFrameMs, set: seen.set };
  } finally {
    await tab.close();
  }
}

async function densest(engine, profile) {
  const tab = await freshTab(engine, profile);
  try {
    // Level frames are counted from the level's first frame; the run starts two frames later.
    const from = stretch.first_frame + 2;
    const length = Math.max(120, stretch.frames);
    await tab.goto(`${base}/?seed=${stretch.seed}&level=2&taps=bench-taps.txt&speed=30&from=${from}`);
    await waitFor(tab, () => window.pelmora && (window.pelmora.ready || window.pelmora.error));
    const reached = (f) => { const s = window.pelmora.state(); return s && (s.frames >= f || s.finished); };
    await waitFor(tab, reached, from + 10);
    await tab.evaluate(() => window.pelmora.probe('frame_work'));  // a fresh window of frames
    await waitFor(tab, reached, from + 10 + length);
    const out = await tab.evaluate(() => ({
      work: window.pelmora.probe('frame_work'), memory: window.pelmora.probe('memory'),
      js: performance.memory ? performance.memory.usedJSHeapSize : null, state: window.pelmora.state(),
    }));
    if (out.state.finished && out.state.frames < from + length) {
      throw new Error(`${engine}, ${profile.name}: the replay ended before the stretch`);
    }
    return out;
  } finally {
    await tab.close();
  }
}

const median = (values) => {
  const v = values.filter((x) => x !== null && x !== undefined).sort((a, b) => a - b);
  if (v.length === 0) return null;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};

// runs[profile][engine] = [one result a repetition]
const runs = profiles.map(() => Object.fromEntries(engines.map((e) => [e, []])));
const versions = {};
let sound;
try {
  for (let r = 0; r < repeat; r++) {
    for (const [i, profile] of profiles.entries()) {
      for (const engine of engines) {
        if (profile.cpuThrottle > 1 && engine !== 'chromium') continue;
        process.stderr.write(`bench: ${engine}, ${profile.name}${profile.cpuThrottle > 1 ? `, CPU / ${profile.cpuThrottle}` : ''}` +
                             ` (${r + 1} of ${repeat})\n`);
        const visit = await firstVisit(engine, profile);
        const dense = await densest(engine, profile);
        versions[engine] ??= browsers[engine].version;
        runs[i][engine].push({ ...visit, ...dense });
      }
    }
  }
  // The sound on the slowed phone, where a mixer on the main thread would
  // hurt most; chromium's trace is what can see the main thread's callbacks.
  if (engines.includes('chromium')) {
    const slowed = profiles.find((p) => p.cpuThrottle > 1);
    process.stderr.write(`bench: chromium, sound, ${slowed.name}, CPU / ${slowed.cpuThrottle}\n`);
    let tab = await freshTab('chromium', slowed);
    const trace = await traceLevel2(tab.raw, base, `seed=${stretch.seed}&level=2&taps=bench-taps.txt`);
    await tab.close();
    tab = await freshTab('chromium', slowed);
    const taps = await tapToSound(tab.raw, base, slowed.device);
    await tab.close();
    sound = { profile: slowed.name, cpuThrottle: slowed.cpuThrottle, trace, taps };
  }
} finally {
  for (const b of Object.values(browsers)) await b.close().catch(() => {});
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

// The median of each figure over the repetitions.
const results = [];
for (const [i, profile] of profiles.entries()) {
  for (const engine of engines) {
    const all = runs[i][engine];
    if (all.length === 0) continue;
    const m = (get) => median(all.map(get));
    results.push({
      profile: profile.name, cpuThrottle: profile.cpuThrottle || 1, engine, version: versions[engine], runs: all.length,
      set: all[0].set, bytes: m((x) => x.bytes), idleBytes: m((x) => x.idleBytes), gzipped: m((x) => x.gzipped),
      requests: m((x) => x.requests),
      firstFrameMs: m((x) => x.firstFrameMs),
      work: { mean_ms: m((x) => x.work.mean_ms), p95_ms: m((x) => x.work.p95_ms), max_ms: m((x) => x.work.max_ms),
              frames: m((x) => x.work.frames) },
      memory: { wasm_bytes: m((x) => x.memory.wasm_bytes) }, js: m((x) => x.js),
    });
  }
}

const mb = (b) => (b / 1048576).toFixed(2) + ' MB';
const label = (r) => `${r.profile}${r.cpuThrottle > 1 ? `, CPU / ${r.cpuThrottle}` : ''}`;
console.log(`\nThe page in ${engines.map((e) => `${e} ${versions[e]}`).join(', ')}; level 2's densest stretch: slide frames ` +
            `${stretch.first_frame}+${stretch.frames}, ${stretch.animated} animated obstacles, seed ${stretch.seed}; ` +
            `medians of ${repeat} visits, the engines in turn\n`);
console.log('| profile | engine | first visit: before the first frame | gzipped | in all once idle | time to first frame | work per frame (mean / p95 / max) | wasm memory | JS heap |');
console.log('|---|---|---|---|---|---|---|---|---|');
for (const r of results) {
  console.log(`| ${label(r)} (${r.set}) | ${r.engine} | ${mb(r.bytes)} in ${r.requests} files | ${mb(r.gzipped)} | ` +
              `${mb(r.idleBytes)} | ` +
              `${r.firstFrameMs.toFixed(0)} ms | ` +
              `${r.work.mean_ms.toFixed(3)} / ${r.work.p95_ms.toFixed(3)} / ${r.work.max_ms.toFixed(3)} ms over ${r.work.frames} frames | ` +
              `${mb(r.memory.wasm_bytes)} | ${r.js === null ? '-' : mb(r.js)} |`);
}

// Side by side: each engine's first frame and mean work per frame, and its
// ratio to chromium's in the same profile (above 1: slower than chromium).
if (engines.length > 1 || engines[0] !== 'chromium') {
  const others = engines.filter((e) => e !== 'chromium');
  console.log(`\nSide by side, as a ratio to chromium on this machine in this run`);
  console.log(`| profile | ${engines.map((e) => `${e} first frame`).join(' | ')} | ${engines.map((e) => `${e} work per frame`).join(' | ')} |`);
  console.log(`|---|${engines.map(() => '---|').join('')}${engines.map(() => '---|').join('')}`);
  for (const profile of profiles) {
    const row = results.filter((r) => r.profile === profile.name && r.cpuThrottle === (profile.cpuThrottle || 1));
    if (row.length < 2) continue;
    const chrome = row.find((r) => r.engine === 'chromium');
    const cell = (r, get, unit, digits) => {
      if (!r) return '-';
      const v = get(r);
      const ratio = chrome && r !== chrome ? ` (${(v / get(chrome)).toFixed(2)}x)` : '';
      return `${v.toFixed(digits)} ${unit}${ratio}`;
    };
    const byEngine = engines.map((e) => row.find((r) => r.engine === e));
    console.log(`| ${profile.name} | ${byEngine.map((r) => cell(r, (x) => x.firstFrameMs, 'ms', 0)).join(' | ')} | ` +
                `${byEngine.map((r) => cell(r, (x) => x.work.mean_ms, 'ms', 3)).join(' | ')} |`);
  }
  if (!engines.includes('chromium')) console.log(`(no chromium in this run: no ratios for ${others.join(', ')})`);
}
if (sound) {
  const { trace, taps } = sound;
  console.log(`\nSound (chromium ${versions.chromium}, ${sound.profile}, CPU / ${sound.cpuThrottle}): in a trace of ${trace.seconds} s of level 2, ` +
              `${trace.callbacks} audio callbacks on the main thread (${trace.callbackMs.toFixed(1)} ms), ` +
              `${trace.sounds} sounds played. A jump's sound started ${taps.medianMs.toFixed(1)} ms (median, ` +
              `max ${taps.maxMs.toFixed(1)}) after its touch, within ${taps.maxFrames} display frame(s) of it ` +
              `(${taps.heard} of ${taps.taps} taps heard); the audio context adds ${taps.contextLatencyMs.toFixed(0)} ms ` +
              `of its own latency (as this browser reports it), the limiter none. Targets: no audio callback on ` +
              `the main thread; the sound within one display frame of the frame that takes the tap.`);
}
console.log('\nTargets, on the 3x phone with the CPU / 4 (chromium): first visit before the first frame <= 1.9 MB ' +
            '(2x phone <= 1.1 MB), first frame <= 1.5 s, work per frame <= 4 ms, wasm memory <= 96 MB.');
const out = option('--json');
if (out) fs.writeFileSync(out, JSON.stringify({ stretch, repeat, engines, versions, results, sound }, null, 2));
