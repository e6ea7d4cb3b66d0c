// Debian's firefox-esr through puppeteer-core over WebDriver BiDi, in a
// window on an X server of its own: headless, this Firefox has no WebGL at
// all (the page would draw with SDL's software renderer), while under X it
// draws with Mesa's llvmpipe, WebGL as players have it.
import fs from 'node:fs';
import puppeteer from 'puppeteer-core';

import { findExecutable } from '../executable.mjs';
import { startXvfb, xvfbMissing } from '../xvfb.mjs';
import { puppeteerTab } from './puppeteer-tab.mjs';

function binary() {
  const found = findExecutable([process.env.PELMORA_FIREFOX, '/usr/lib/firefox-esr/firefox-esr'],
                               ['firefox-esr', 'firefox']);
  return found && fs.realpathSync(found);
}

export const name = 'firefox';

export function missing() {
  if (!binary()) return 'no firefox-esr found (scripts/bootstrap --web installs it; PELMORA_FIREFOX names another)';
  return xvfbMissing();
}

export const cannot = {};

export async function launch({ profile, lang } = {}) {
  // Room for the largest device of the suite (its viewport is set inside the window).
  const x = await startXvfb({ width: 2048, height: 3072 });
  const languages = lang ? `${lang}, ${lang.split('-')[0]}` : 'en-US, en';
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox',
      env: { ...process.env, DISPLAY: x.display },
      executablePath: binary(),
      headless: false,
      ...(profile ? { userDataDir: profile } : {}),
      protocolTimeout: 10 * 60 * 1000,
      extraPrefsFirefox: {
        // Touch events for a touch device, as a phone's Firefox has them.
        'dom.w3c_touch_events.enabled': 1,
        'intl.accept_languages': languages,
        // Nothing but the test server: no captive portal probe, no telemetry.
        'network.captive-portal-service.enabled': false,
        'network.connectivity-service.enabled': false,
        'toolkit.telemetry.enabled': false,
      },
    });
  } catch (e) {
    await x.close();
    throw e;
  }
  const version = (await browser.version()).replace(/^firefox\//, '');
  return {
    version,
    async tab(device, problems) {
      // A user context of its own: fresh storage, as a new profile has.
      const context = profile ? browser.defaultBrowserContext() : await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({
        width: device.width, height: device.height, deviceScaleFactor: device.scale,
        isMobile: !!device.mobile, hasTouch: !!device.touch,
      });
      return puppeteerTab(page, problems, {
        touch: !!device.touch,
        close: () => (profile ? page.close() : context.close()),
      });
    },
    async close() {
      await browser.close();
      await x.close();
    },
  };
}
