// One tab driven by puppeteer-core (chromium over CDP, firefox over WebDriver
// BiDi): the few things the harness asks of a driver.
// ' ' rather than 'Space': WebDriver BiDi knows the key by its character.
const keys = { Space: ' ', ArrowUp: 'ArrowUp', Enter: 'Enter', Escape: 'Escape' };

// Records what went wrong in the tab into `problems`: errors on the console,
// uncaught exceptions, failed requests and error responses.
function record(page, problems) {
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message ?? e}`));
  page.on('requestfailed', (r) => {
    // A body that the page read as a stream (the loader's progress bar) is
    // reported as aborted once the stream closes, after a good answer.
    if (r.response()?.ok() && /ABORTED/.test(r.failure()?.errorText ?? '')) return;
    problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`);
  });
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
}

export function puppeteerTab(page, problems, { touch, close }) {
  record(page, problems);
  return {
    raw: page,
    touch,
    async goto(url) { await page.goto(url, { waitUntil: 'load' }); },
    async reload() { await page.reload({ waitUntil: 'load' }); },
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    async tap(x, y) {
      if (touch) await page.touchscreen.tap(x, y);
      else await page.mouse.click(x, y);
    },
    click: (x, y) => page.mouse.click(x, y),
    key: (name) => page.keyboard.press(keys[name]),
    screenshot: (file) => page.screenshot({ path: file }),
    async offline() {
      await page.setOfflineMode(true);
      return true;
    },
    // Nothing to collect: puppeteer reports as it goes.
    async collect() {},
    close,
  };
}
