// Runs the browser suite against a built site.
//   node tests/web/run.mjs --site DIR --sim PATH [--out DIR]
// --site   the site that scripts/web built (index.html at its root)
// --sim    the native pelmora-sim, which plans the runs the page replays
// --out    where screenshots and fixtures go (default: beside the site,
//          browser-tests/); emptied first
// PELMORA_CHROMIUM overrides the browser (default: Debian's chromium).
import fs from 'node:fs';
import path from 'node:path';
import { run } from 'node:test';
import { spec } from 'node:test/reporters';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const usage = 'usage: node tests/web/run.mjs --site DIR --sim PATH [--out DIR]';
let values;
try {
  ({ values } = parseArgs({
    options: { site: { type: 'string' }, sim: { type: 'string' }, out: { type: 'string' } },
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

process.env.PELMORA_WEB_SITE = site;
process.env.PELMORA_SIM = sim;
process.env.PELMORA_WEB_TEST_OUT = out;
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(path.join(out, 'screenshots'), { recursive: true });
fs.mkdirSync(path.join(out, 'fixtures'), { recursive: true });

// Every *.test.mjs here, one file after the other (each has a browser).
const here = path.dirname(fileURLToPath(import.meta.url));
const files = fs.readdirSync(here).filter((f) => f.endsWith('.test.mjs')).sort()
  .map((f) => path.join(here, f));
const stream = run({ files, concurrency: 1, timeout: 10 * 60 * 1000 });
stream.on('test:fail', () => { process.exitCode = 1; });
stream.compose(spec).pipe(process.stdout);
process.on('exit', () => console.log(`screenshots in ${path.join(out, 'screenshots')}`));
