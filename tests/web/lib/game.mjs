// Reading and driving the page through its test hooks:
// window.pelmora.state() and window.pelmora.layout() (null while the game
// is still loading), and the message the page shows instead of the game
// (window.pelmora.error), which fails a wait at once.
import assert from 'node:assert/strict';

export const READY = 'GAME_STATE_READY';
export const RUNNING = 'GAME_STATE_RUNNING';

export const state = (page) => page.evaluate(() => window.pelmora.state());
export const layout = async (page) => (await page.evaluate(() => window.pelmora?.layout?.())) ?? {};

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Polls the page's state until `pred` holds; fails naming `what` and the
// last state seen.
export async function until(page, pred, what, timeout = 30000) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    const seen = await page.evaluate(() => ({
      state: window.pelmora?.state?.() ?? null, error: window.pelmora?.error ?? null,
    }));
    if (seen.error) assert.fail(`the page shows an error while waiting for ${what}: ${seen.error}`);
    last = seen.state;
    if (last && pred(last)) return last;
    if (Date.now() > end) {
      assert.fail(`timed out after ${timeout / 1000} s waiting for ${what}; last state: ${JSON.stringify(last)}`);
    }
    await sleep(50);
  }
}

const started = (s) => typeof s.state === 'string' && s.state !== '';

// Opens the game with the given URL parameters and waits until it runs.
export async function open(page, base, params = {}) {
  const query = new URLSearchParams(params).toString();
  await page.goto(`${base}/${query ? `?${query}` : ''}`, { waitUntil: 'load' });
  return until(page, started, 'the game to start', 60000);
}

export async function reload(page) {
  await page.reload({ waitUntil: 'load' });
  return until(page, started, 'the game to start again after a reload', 60000);
}

// Waits until the named node has a box in the layout and returns it.
export async function node(page, name, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const box = (await layout(page)).nodes?.[name];
    if (box && box.width > 0 && box.height > 0) return box;
    if (Date.now() > end) assert.fail(`no ${name} on screen after ${timeout / 1000} s`);
    await sleep(50);
  }
}

export async function gone(page, name, timeout = 15000) {
  const end = Date.now() + timeout;
  while ((await layout(page)).nodes?.[name]) {
    if (Date.now() > end) assert.fail(`${name} still on screen after ${timeout / 1000} s`);
    await sleep(50);
  }
}

export const centre = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

export function insideViewport(box, viewport, what) {
  const ok = box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width + 0.5 &&
    box.y + box.height <= viewport.height + 0.5;
  assert.ok(ok, `${what} ${JSON.stringify(box)} is not inside the viewport ${viewport.width} x ${viewport.height}`);
}
