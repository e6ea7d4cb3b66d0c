// Debian's chromium, headless, through puppeteer-core (which brings no
// browser of its own), with WebGL on the CPU and no way out to the network.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// $PELMORA_CHROMIUM, else Debian's binary, else a chromium on PATH. Debian's
// /usr/bin/chromium is a wrapper script; the binary behind it is what
// puppeteer should start.
export function findChromium() {
  const candidates = [process.env.PELMORA_CHROMIUM, '/usr/lib/chromium/chromium'];
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) candidates.push(path.join(dir, name));
  }
  for (const c of candidates) {
    if (!c) continue;
    try {
      fs.accessSync(c, fs.constants.X_OK);
      return c;
    } catch {}
  }
  throw new Error('no chromium found: install it (scripts/bootstrap --web) or set PELMORA_CHROMIUM');
}

// Starts a browser with a fresh profile (or the given one, to test what a
// restart keeps). `lang` sets the browser's language.
export async function launch({ profile, lang } = {}) {
  const userDataDir = profile ?? fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-chromium-'));
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--no-first-run',
    '--no-default-browser-check',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
  ];
  // Chromium's sandbox cannot start as root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // Headless chromium takes its navigator.languages from --accept-lang,
  // not from --lang; a real browser of that language has both.
  if (lang) args.push(`--lang=${lang}`, `--accept-lang=${lang},${lang.split('-')[0]}`);
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir,
    args,
  });
  const removeProfile = !profile;
  return {
    browser,
    profile: userDataDir,
    async close() {
      await browser.close();
      if (removeProfile) fs.rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}

export const phone = {
  width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
};
export const desktop = {
  width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false,
};

// A tab with the given viewport that records everything that went wrong in
// it: errors on the console, uncaught exceptions, failed requests and error
// responses. `problems` is that record (a given list, to share one record
// between tabs).
export async function openTab(browser, viewport, { locale, problems = [] } = {}) {
  const page = await browser.newPage();
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message ?? e}`));
  page.on('requestfailed', (r) => {
    // DevTools reports a body that the page read as a stream (the loader's
    // progress bar) as aborted once the stream closes, after a good answer.
    if (r.failure()?.errorText === 'net::ERR_ABORTED' && r.response()?.ok()) return;
    problems.push(`request failed: ${r.url()} (${r.failure()?.errorText})`);
  });
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`);
  });
  if (viewport.isMobile) {
    const ua = (await page.browser().userAgent())
      .replace(/\(X11; Linux [^)]*\)/, '(Linux; Android 14; Pixel 8)')
      .replace(/HeadlessChrome/, 'Chrome')
      .replace(/Safari\//, 'Mobile Safari/');
    await page.setUserAgent(ua);
  }
  await page.setViewport(viewport);
  if (locale) {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setLocaleOverride', { locale });
  }
  return { page, problems };
}
