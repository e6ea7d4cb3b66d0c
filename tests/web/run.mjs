// Runs the browser suite against a built site, in every engine.
//   node tests/web/run.mjs --site DIR --sim PATH [--out DIR] [--serial] [--grep RE]
// --site    the site that scripts/web built (index.html at its root)
// --sim     the native pelmora-sim, which plans the runs the page replays
// --out     where screenshots and fixtures go (default: beside the site,
//           browser-tests/); emptied first
// --serial  one engine after the other (default: all at once, each in a
//           process of its own; the tests wait on game frames, not on time,
//           so they do not mind sharing the machine)
// --grep    only the tests whose names match the regular expression RE
// PELMORA_BROWSERS=chromium,firefox,webkit picks the engines (default: every
// one installed; the run says which it skipped and why; under CI all three
// must be there). PELMORA_CHROMIUM, PELMORA_FIREFOX, PELMORA_WEBKIT_DRIVER
// and PELMORA_MINIBROWSER name other binaries.
//
// The tests of the harness itself (lib/*.test.mjs) run once; every
// *.test.mjs here runs once per engine, all files at once, through
// `run.mjs --engine NAME`.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { run } from 'node:test';
import { spec } from 'node:test/reporters';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const here = path.dirname(fileURLToPath(import.meta.url));
const usage = 'usage: node tests/web/run.mjs --site DIR --sim PATH [--out DIR] [--serial] [--grep RE]';
let values;
try {
  ({ values } = parseArgs({
    options: {
      site: { type: 'string' }, sim: { type: 'string' }, out: { type: 'string' },
      serial: { type: 'boolean' }, grep: { type: 'string' }, engine: { type: 'string' },
    },
  }));
} catch (e) {
  console.error(`${e.message}\n${usage}`);
  process.exit(2);
}
if (!values.site || !values.sim) {
  console.error(usage);
  process.exit(2);
}
const site = path.resolve(values.site);
const sim = path.resolve(values.sim);
if (!fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`no index.html in ${site}: build the site with scripts/web`);
  process.exit(2);
}
try {
  fs.accessSync(sim, fs.constants.X_OK);
} catch {
  console.error(`${sim} is not an executable: build pelmora-sim first`);
  process.exit(2);
}
const out = path.resolve(values.out ?? path.join(site, '..', 'browser-tests'));
const testFiles = (dir) => fs.readdirSync(dir).filter((f) => f.endsWith('.test.mjs')).sort()
  .map((f) => path.join(dir, f));

// Runs test files with node's runner, its readable report on stdout; resolves
// to the counts of the tests (suites aside).
function runFiles(files) {
  const counts = { passed: 0, failed: 0, skipped: 0 };
  const leaf = (data) => data.details?.type !== 'suite';
  return new Promise((done) => {
    // Every file at once, each with its own browser and servers: they wait
    // on game frames, so sharing the machine changes their time, not their end.
    const stream = run({
      files, concurrency: files.length, timeout: 20 * 60 * 1000,
      ...(values.grep ? { testNamePatterns: [new RegExp(values.grep)] } : {}),
    });
    stream.on('test:pass', (data) => {
      if (!leaf(data)) return;
      if (data.skip || data.todo) counts.skipped++;
      else counts.passed++;
    });
    stream.on('test:fail', (data) => {
      if (leaf(data)) counts.failed++;
      process.exitCode = 1;
    });
    const report = stream.compose(spec);
    report.pipe(process.stdout);
    report.on('end', () => done(counts));
  });
}

// --- one engine (a child of the run below) -------------------------------------
if (values.engine) {
  const engine = values.engine;
  Object.assign(process.env, {
    PELMORA_BROWSER: engine, PELMORA_WEB_SITE: site, PELMORA_SIM: sim, PELMORA_WEB_TEST_OUT: out,
  });
  const began = Date.now();
  const counts = await runFiles(testFiles(here));
  let version = null;
  try {
    version = fs.readFileSync(path.join(out, engine, 'version.txt'), 'utf8').trim();
  } catch {}
  fs.mkdirSync(path.join(out, engine), { recursive: true });
  fs.writeFileSync(path.join(out, engine, 'summary.json'),
                   JSON.stringify({ engine, version, ...counts, seconds: (Date.now() - began) / 1000 }));
  process.exit(process.exitCode ?? 0);
}

// --- the whole run ----------------------------------------------------------------
const { adapters, ENGINES } = await import('./lib/engines/index.mjs');

const why = {};
for (const name of ENGINES) {
  why[name] = adapters[name].missing();
}
let engines;
const asked = process.env.PELMORA_BROWSERS?.split(',').map((s) => s.trim()).filter(Boolean);
if (asked?.length) {
  const unknown = asked.filter((e) => !ENGINES.includes(e));
  if (unknown.length) {
    console.error(`PELMORA_BROWSERS: no engine ${unknown.join(', ')}; the engines are ${ENGINES.join(', ')}`);
    process.exit(2);
  }
  const absent = asked.filter((e) => why[e]);
  if (absent.length) {
    for (const e of absent) console.error(`browsers: ${e} was asked for, but ${why[e]}`);
    process.exit(1);
  }
  engines = ENGINES.filter((e) => asked.includes(e));
  for (const e of ENGINES.filter((x) => !asked.includes(x))) console.log(`browsers: skipping ${e}: not in PELMORA_BROWSERS`);
} else {
  engines = ENGINES.filter((e) => !why[e]);
  for (const e of ENGINES.filter((x) => why[x])) console.log(`browsers: skipping ${e}: ${why[e]}`);
  if (process.env.CI && engines.length < ENGINES.length) {
    console.error('browsers: CI runs every engine: install the missing ones with scripts/bootstrap --web');
    process.exit(1);
  }
}
if (engines.length === 0) {
  console.error('browsers: no engine to run the suite in');
  process.exit(1);
}

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });

console.log('browsers: the harness\'s own tests');
const own = await runFiles(testFiles(path.join(here, 'lib')));

// Each engine in a child; its lines go out prefixed with its name, and into
// its report.
const began = Date.now();
function runEngine(engine) {
  fs.mkdirSync(path.join(out, engine), { recursive: true });
  const args = [fileURLToPath(import.meta.url), '--engine', engine, '--site', site, '--sim', sim, '--out', out,
                ...(values.grep ? ['--grep', values.grep] : [])];
  console.log(`browsers: ${engine} starts`);
  const report = fs.createWriteStream(path.join(out, engine, 'report.txt'));
  const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const prefix = `${engine.padEnd(8)}| `;
  for (const s of [child.stdout, child.stderr]) {
    readline.createInterface({ input: s }).on('line', (line) => {
      console.log(prefix + line);
      report.write(`${line}\n`);
    });
  }
  return new Promise((done) => child.on('close', (code, signal) => {
    report.end();
    done({ engine, code: code ?? signal });
  }));
}
const ends = [];
if (values.serial) {
  for (const e of engines) ends.push(await runEngine(e));
} else {
  ends.push(...await Promise.all(engines.map(runEngine)));
}

// The figures of every engine, and one line for the whole run.
const total = { ...own };
console.log(`\nbrowsers: ${((Date.now() - began) / 1000).toFixed(0)} s for ${engines.join(', ')}` +
            `${values.serial ? ', one after the other' : ', all at once'}`);
console.log('| engine | version | passed | failed | skipped | time |');
console.log('|---|---|---|---|---|---|');
for (const { engine, code } of ends) {
  let s;
  try {
    s = JSON.parse(fs.readFileSync(path.join(out, engine, 'summary.json'), 'utf8'));
  } catch {
    s = { version: '?', passed: 0, failed: 1, skipped: 0, seconds: 0 };
    console.log(`browsers: ${engine} ended (${code}) before it could count its tests`);
  }
  if (code !== 0 && s.failed === 0) s.failed = 1;
  for (const k of ['passed', 'failed', 'skipped']) total[k] += s[k];
  console.log(`| ${engine} | ${s.version ?? '?'} | ${s.passed} | ${s.failed} | ${s.skipped} | ${s.seconds.toFixed(0)} s |`);
}
for (const e of ENGINES.filter((x) => !engines.includes(x))) console.log(`| ${e} | skipped | | | | |`);
console.log(`screenshots in ${path.join(out, 'screenshots')}, one folder per engine`);
console.log(`browsers: ${total.passed} passed, ${total.failed} failed, ${total.skipped} skipped`);
process.exit(total.failed > 0 ? 1 : 0);
