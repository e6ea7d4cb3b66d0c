// The browser benchmark (scripts/bench --web): the built site in Debian's
// chromium, headless, for each profile below: the bytes of a first visit,
// the time to the first frame, the program's work per frame at the densest
// stretch of level 2, and its memory there.
//
// usage: node bench/web/bench.mjs --site DIR --stretch JSON --taps FILE [--json OUT]
//   --stretch  what `pelmora_bench_probe stretch 2` printed (seed, first frame, length)
//   --taps     a native autopilot plan of level 2 with that seed
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
// The browser suite's driver; it never downloads a browser.
const puppeteer = createRequire(path.join(root, 'tests/web/package.json'))('puppeteer-core');

// A profile is a viewport, and (where a phone's slower processor matters)
// a CPU slow-down for chromium to emulate: `cpuThrottle` > 1 divides the
// machine's speed (Emulation.setCPUThrottlingRate). Add profiles here.
const phone3x = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const profiles = [
  { name: '3x phone 390 x 844', viewport: phone3x },
  // A mid-range phone: the same screen with a processor four times slower.
  { name: '3x phone 390 x 844', viewport: phone3x, cpuThrottle: 4 },
  { name: '2x phone 360 x 640', viewport: { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
  { name: 'desktop 1280 x 800', viewport: { width: 1280, height: 800, deviceScaleFactor: 1 } },
];

function option(name) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
}
const site = option('--site');
const stretch = JSON.parse(option('--stretch') || 'null');
const tapsFile = option('--taps');
if (!site || !stretch || !tapsFile) {
  console.error('usage: node bench/web/bench.mjs --site DIR --stretch JSON --taps FILE [--json OUT]');
  process.exit(2);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json' };
// Every body this server sends, byte for byte: a plain static server, which
// compresses nothing, so this is what a first visit costs on the wire.
let sentBytes = 0;
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://x');
  const name = url.pathname === '/' ? '/index.html' : url.pathname;
  const file = url.pathname === '/bench-taps.txt' ? tapsFile : path.join(site, path.normalize(name));
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
    sentBytes += data.length;
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
    res.end(data);
  });
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({
  executablePath: '/usr/lib/chromium/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio',
         '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'],
});

async function freshPage(profile) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(profile.viewport);
  const cdp = await page.createCDPSession();
  if (profile.cpuThrottle > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: profile.cpuThrottle });
  return { page, cdp, close: () => context.close() };
}

const waitFor = (page, fn, arg, timeout = 180000) =>
  page.waitForFunction(fn, { timeout, polling: 100 }, arg);

async function firstVisit(profile) {
  const { page, cdp, close } = await freshPage(profile);
  await cdp.send('Network.enable');
  const files = new Map();
  cdp.on('Network.responseReceived', (e) => files.set(e.requestId, { url: e.response.url }));
  cdp.on('Network.loadingFinished', (e) => { const f = files.get(e.requestId); if (f) f.bytes = e.encodedDataLength; });
  const sentBefore = sentBytes;
  await page.goto(base + '/');
  await waitFor(page, () => window.pelmora && (window.pelmora.ready || window.pelmora.error));
  const seen = await page.evaluate(() => ({ error: window.pelmora.error, firstFrameMs: window.pelmora.firstFrameMs,
                                            set: window.pelmora.pictureSet }));
  if (seen.error) throw new Error(profile.name + ': ' + seen.error);
  // The visit ends once its files are kept for offline play (the service worker's own fetches included).
  await waitFor(page, () => window.pelmora.kept, undefined, 30000).catch(() => {});
  const bytes = sentBytes - sentBefore;
  let gzipped = 0;
  for (const f of files.values()) {
    // What a server that compresses would send (ours does not).
    const name = new URL(f.url).pathname.replace(/^\/$/, '/index.html');
    const local = path.join(site, name);
    if (fs.existsSync(local)) gzipped += zlib.gzipSync(fs.readFileSync(local), { level: 9 }).length;
  }
  await close();
  return { bytes, gzipped, requests: files.size, firstFrameMs: seen.firstFrameMs, set: seen.set };
}

async function densest(profile) {
  const { page, close } = await freshPage(profile);
  // Level frames are counted from the level's first frame; the run starts two frames later.
  const from = stretch.first_frame + 2;
  const length = Math.max(120, stretch.frames);
  await page.goto(`${base}/?seed=${stretch.seed}&level=2&taps=bench-taps.txt&speed=30&from=${from}`);
  await waitFor(page, () => window.pelmora && (window.pelmora.ready || window.pelmora.error));
  await waitFor(page, (f) => { const s = window.pelmora.state(); return s && (s.frames >= f || s.finished); }, from + 10);
  await page.evaluate(() => window.pelmora.probe('frame_work'));  // a fresh window of frames
  await waitFor(page, (f) => { const s = window.pelmora.state(); return s && (s.frames >= f || s.finished); }, from + 10 + length);
  const out = await page.evaluate(() => ({ work: window.pelmora.probe('frame_work'), memory: window.pelmora.probe('memory'),
                                           js: performance.memory ? performance.memory.usedJSHeapSize : null,
                                           state: window.pelmora.state() }));
  await close();
  if (out.state.finished && out.state.frames < from + length) throw new Error(profile.name + ': the replay ended before the stretch');
  return out;
}

const mb = (b) => (b / 1048576).toFixed(2) + ' MB';
const results = [];
try {
  for (const profile of profiles) {
    process.stderr.write(`bench: ${profile.name}\n`);
    const visit = await firstVisit(profile);
    const dense = await densest(profile);
    results.push({ profile: profile.name, cpuThrottle: profile.cpuThrottle || 1, ...visit, ...dense });
  }
} finally {
  await browser.close();
  server.close();
}

console.log(`\nThe page in headless chromium (software WebGL), level 2's densest stretch: slide frames ` +
            `${stretch.first_frame}+${stretch.frames}, ${stretch.animated} animated obstacles, seed ${stretch.seed}\n`);
console.log('| profile | first visit | gzipped | time to first frame | work per frame (mean / p95 / max) | wasm memory | JS heap |');
console.log('|---|---|---|---|---|---|---|');
for (const r of results) {
  console.log(`| ${r.profile}${r.cpuThrottle > 1 ? `, CPU / ${r.cpuThrottle}` : ''} (${r.set}) | ${mb(r.bytes)} in ${r.requests} files | ` +
              `${mb(r.gzipped)} | ${r.firstFrameMs.toFixed(0)} ms | ` +
              `${r.work.mean_ms.toFixed(3)} / ${r.work.p95_ms.toFixed(3)} / ${r.work.max_ms.toFixed(3)} ms over ${r.work.frames} frames | ` +
              `${mb(r.memory.wasm_bytes)} | ${r.js === null ? '-' : mb(r.js)} |`);
}
console.log('\nTargets, on the 3x phone with the CPU / 4: first visit <= 4 MB (2x phone <= 2.5 MB), first frame ' +
            '<= 1.5 s, work per frame <= 4 ms, wasm memory <= 96 MB.');
const out = option('--json');
if (out) fs.writeFileSync(out, JSON.stringify({ stretch, results }, null, 2));
