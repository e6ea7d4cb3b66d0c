// What every browser test file shares: the settings run.mjs passes, one
// server and one browser per file, fresh tabs, screenshots, the check that
// nothing went wrong in a tab, and the native simulator's plans.
//
// A test file (tests/web/*.test.mjs) starts with
//   const site = useSite();
// and then uses site.url, site.browser and site.tab(viewport) in its tests.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { after, before } from 'node:test';

import { launch, openTab } from './browser.mjs';
import { serve } from './server.mjs';

const setting = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: start the suite with tests/web/run.mjs`);
  return value;
};

export const out = setting('PELMORA_WEB_TEST_OUT');
export const shots = path.join(out, 'screenshots');
export const fixtures = path.join(out, 'fixtures');

// Serves the site (and the fixtures under /_test/) and starts a browser for
// the tests of the calling file.
export function useSite() {
  const site = {};
  before(async () => {
    site.server = await serve({ site: setting('PELMORA_WEB_SITE'), extra: fixtures });
    site.url = site.server.url;
    site.chromium = await launch();
    site.browser = site.chromium.browser;
  });
  after(async () => {
    await site.chromium?.close();
    await site.server?.close();
  });
  // A tab in a context of its own (fresh storage) on the shared browser.
  site.tab = async (viewport, options) => {
    const context = await site.browser.createBrowserContext();
    const tab = await openTab(context, viewport, options);
    return { ...tab, close: () => context.close() };
  };
  return site;
}

export const shot = (page, name) => page.screenshot({ path: path.join(shots, `${name}.png`) });

export function noProblems(problems) {
  assert.deepEqual(problems, [], 'the page reported errors');
}

// What the native simulator's autopilot plays: the URL of its taps file on
// the test server, and its result line.
export function nativePlan(level, seed) {
  const taps = path.join(fixtures, `level${level}-seed${seed}.txt`);
  const stdout = execFileSync(setting('PELMORA_SIM'), [
    'play', '--level', String(level), '--seed', String(seed), '--autopilot', '--save-taps', taps,
  ], { encoding: 'utf8' });
  const result = JSON.parse(stdout.trim().split('\n').pop());
  return { taps: `/_test/${path.basename(taps)}`, result };
}
