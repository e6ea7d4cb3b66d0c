// Debian's chromium, headless, through puppeteer-core over CDP (it brings no
// browser of its own), with WebGL on the CPU and no way out to the network.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { findExecutable } from '../executable.mjs';
import { puppeteerTab } from './puppeteer-tab.mjs';

// $PELMORA_CHROMIUM, else Debian's binary, else a chromium on PATH. Debian's
// /usr/bin/chromium is a wrapper script; the binary behind it is what
// puppeteer should start.
const binary = () => findExecutable([process.env.PELMORA_CHROMIUM, '/usr/lib/chromium/chromium'],
                                    ['chromium', 'chromium-browser']);

export const name = 'chromium';

export function missing() {
  return binary() ? null : 'no chromium found (scripts/bootstrap --web installs it; PELMORA_CHROMIUM names another)';
}

// Everything this driver can do: touch, going offline, and every fault.
export const cannot = {};

// A browser with a fresh profile (or the given one, to test what a restart
// keeps), in the given language.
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
    executablePath: binary(),
    headless: true,
    userDataDir,
    args,
    // A held page steps a few hundred frames in one call; on a busy machine
    // that is many seconds, which is no failure.
    protocolTimeout: 10 * 60 * 1000,
  });
  const version = (await browser.version()).replace(/^(Headless)?Chrome\//, '');
  return {
    version,
    // A tab in a context of its own (fresh storage), or in the browser's own
    // context for a browser started with a profile or a language.
    async tab(device, problems) {
      const context = profile || lang ? browser.defaultBrowserContext() : await browser.createBrowserContext();
      const page = await context.newPage();
      if (device.mobile) {
        const ua = (await browser.userAgent())
          .replace(/\(X11; Linux [^)]*\)/, '(Linux; Android 14; Pixel 8)')
          .replace(/HeadlessChrome/, 'Chrome')
          .replace(/Safari\//, 'Mobile Safari/');
        await page.setUserAgent(ua);
      }
      await page.setViewport({
        width: device.width, height: device.height, deviceScaleFactor: device.scale,
        isMobile: !!device.mobile, hasTouch: !!device.touch,
      });
      if (lang) {
        const cdp = await page.createCDPSession();
        await cdp.send('Emulation.setLocaleOverride', { locale: lang });
      }
      return puppeteerTab(page, problems, {
        touch: !!device.touch,
        close: () => (context === browser.defaultBrowserContext() ? page.close() : context.close()),
      });
    },
    async close() {
      await browser.close();
      if (!profile) fs.rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}
