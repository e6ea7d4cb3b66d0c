// WebKitGTK (Debian's webkit2gtk-driver): its MiniBrowser driven through
// WebKitWebDriver by selenium-webdriver. Each tab is a session of its own,
// with a driver and an X server of its own started for the tab's screen:
// GTK takes the device's scale (whole numbers only) and the language from
// the environment of the process.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { findExecutable } from '../executable.mjs';
import { startXvfb, xvfbMissing } from '../xvfb.mjs';

const require = createRequire(import.meta.url);
const { Builder, Capabilities, Key } = require('selenium-webdriver');


const driverBinary = () => findExecutable([process.env.PELMORA_WEBKIT_DRIVER, '/usr/bin/WebKitWebDriver']);
function miniBrowser() {
  const libs = fs.existsSync('/usr/lib') ? fs.readdirSync('/usr/lib').map((d) => `/usr/lib/${d}`) : [];
  const found = libs.flatMap((d) => ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']
    .map((w) => path.join(d, w, 'MiniBrowser')));
  return findExecutable([process.env.PELMORA_MINIBROWSER, ...found]);
}

export const name = 'webkit';

export function missing() {
  if (!driverBinary()) return 'no WebKitWebDriver found (scripts/bootstrap --web installs webkit2gtk-driver)';
  if (!miniBrowser()) return 'no MiniBrowser found (it comes with libwebkit2gtk, which webkit2gtk-driver brings)';
  return xvfbMissing();
}

// What WebKitWebDriver cannot do, said where a test meets it.
export const cannot = {
  touch: 'WebKitWebDriver on GTK delivers touch actions as mouse events, so the page is tapped with the mouse',
  offline: 'WebKitWebDriver cannot take the browser offline; the page loses its server instead',
  restart: 'MiniBrowser under WebKitWebDriver keeps nothing between sessions (every automation session is ephemeral), so a restart keeps no settings',
  pages: 'WebKitWebDriver runs one page per session here, so a second page cannot hide the first',
  scale: 'GTK scales by whole numbers only, so this device is shown at the nearest whole scale',
};

// Where WebDriver reports neither the console nor errors: a recorder that
// the test server puts at the top of every page.
export const pageScripts = [`(function () {
  var seen = window.__pelmoraProblems = [];
  var error = console.error;
  console.error = function () {
    seen.push('console error: ' + Array.prototype.map.call(arguments, String).join(' '));
    return error.apply(console, arguments);
  };
  addEventListener('error', function (e) {
    var t = e.target;
    if (t && t !== window && (t.src || t.href)) seen.push('request failed: ' + (t.src || t.href));
    else seen.push('uncaught: ' + (e.message || e.error));
  }, true);
  addEventListener('unhandledrejection', function (e) {
    seen.push('uncaught: ' + (e.reason && e.reason.message || e.reason));
  });
})();`];
// The driver sees no responses: the harness reads the server's log instead.
export const seesResponses = false;

const freePort = () => new Promise((ok, ko) => {
  const s = net.createServer();
  s.once('error', ko);
  s.listen(0, '127.0.0.1', () => {
    const { port } = s.address();
    s.close(() => ok(port));
  });
});

// The locale for `lang` (zh-CN: zh_CN.UTF-8), compiled once into `dir`:
// WebKitGTK takes navigator.language from the process's locale, and a
// machine may have none but C.
function locale(lang, dir) {
  const [ll, cc = ll.toUpperCase()] = lang.split('-');
  const name = `${ll}_${cc}.UTF-8`;
  const target = path.join(dir, name);
  if (!fs.existsSync(target)) {
    fs.mkdirSync(dir, { recursive: true });
    const partial = `${target}.${process.pid}`;
    try {
      execFileSync('localedef', ['-i', `${ll}_${cc}`, '-f', 'UTF-8', partial], { stdio: 'pipe' });
    } catch (e) {
      // localedef warns (exit 1) about some locales and still writes them.
      if (!fs.existsSync(path.join(partial, 'LC_CTYPE'))) {
        throw new Error(`cannot make the locale ${name} for a ${lang} browser (localedef: ${e.stderr || e.message}); ` +
                        'scripts/bootstrap --web installs the locales package');
      }
    }
    try {
      fs.renameSync(partial, target);
    } catch {
      fs.rmSync(partial, { recursive: true, force: true });  // made meanwhile by another file's tests
    }
  }
  return name;
}

async function until(ok, what, timeout) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      if (await ok()) return;
    } catch {}
    if (Date.now() > end) throw new Error(`${what} after ${timeout / 1000} s`);
    await sleep(100);
  }
}

const keys = { Space: Key.SPACE, ArrowUp: Key.ARROW_UP, Enter: Key.ENTER, Escape: Key.ESCAPE };

export async function launch({ profile, lang, work }) {
  if (profile) throw new Error(cannot.restart);
  const home = path.join(work, 'home');
  fs.mkdirSync(home, { recursive: true });
  let sessions = 0;
  const running = new Set();

  const browser = {
    version: null,  // known from the first session on
    async tab(device, problems) {
      const scale = Math.max(1, Math.round(device.scale ?? 1));
      const localeDir = path.join(work, 'locale');
      const loc = locale(lang ?? 'en-US', localeDir);
      const port = await freePort();
      const x = await startXvfb({ width: Math.ceil(device.width * scale), height: Math.ceil(device.height * scale) });
      const n = ++sessions;
      const log = fs.openSync(path.join(work, `driver-${process.pid}-${n}.log`), 'w');
      const driverProcess = spawn(driverBinary(), [`--port=${port}`], {
        stdio: ['ignore', log, log],
        env: {
          ...process.env,
          DISPLAY: x.display,
          GDK_SCALE: String(scale),
          LOCPATH: localeDir, LANG: loc, LC_ALL: loc, LANGUAGE: '',
          // Caches and settings of the browser stay in the suite's folder.
          HOME: home, XDG_CACHE_HOME: path.join(home, 'cache'), XDG_CONFIG_HOME: path.join(home, 'config'),
          XDG_DATA_HOME: path.join(home, 'data'), DBUS_SESSION_BUS_ADDRESS: 'disabled:',
          // WebKitGTK 2.50's optimising tier for WebAssembly now and then
          // computes a wrong address in code it has just compiled: the page
          // then stops with "Out of bounds memory access" while it paints
          // its first labels, in about one of 300 loads, and in one run of
          // 12 loads in four with every access checked (SAFE_HEAP); never in
          // Chromium or Firefox with the same program checked so, nor natively under
          // AddressSanitizer and valgrind; never here with that tier off
          // (0 in 32 such runs). Its baseline tier runs the game as it is.
          // The game itself says "The game stopped." with a button that tries
          // again, should a player's browser do the same.
          JSC_useOMGJIT: '0',
        },
      });
      fs.closeSync(log);
      const server = `http://127.0.0.1:${port}`;
      let driver;
      const stop = async () => {
        running.delete(stop);
        try {
          await driver?.quit();
        } catch {}
        driverProcess.kill();
        await x.close();
      };
      running.add(stop);
      try {
        await until(async () => (await fetch(`${server}/status`)).ok, 'WebKitWebDriver did not answer', 120000);
        driver = await new Builder().usingServer(server).withCapabilities(new Capabilities({
          browserName: 'MiniBrowser',
          // --full-screen: no toolbar, so that the window's size is the page's.
          'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation', '--full-screen'] },
        })).build();
        browser.version ??= (await driver.getCapabilities()).get('browserVersion');
        await driver.manage().setTimeouts({ script: 10 * 60 * 1000, pageLoad: 5 * 60 * 1000 });
        await driver.manage().window().setRect({ x: 0, y: 0, width: device.width, height: device.height });
        const inner = await driver.executeScript('return [innerWidth, innerHeight, devicePixelRatio]');
        if (inner[0] !== device.width || inner[1] !== device.height || inner[2] !== scale) {
          throw new Error(`the page got ${inner[0]} x ${inner[1]} at ${inner[2]}x, not ${device.width} x ` +
                          `${device.height} at ${scale}x`);
        }
      } catch (e) {
        await stop();
        throw e;
      }

      const collect = async () => {
        try {
          const seen = await driver.executeScript('return (window.__pelmoraProblems || []).splice(0)');
          problems.push(...seen);
        } catch {}
      };
      const pointer = async (x, y) => {
        await driver.actions().move({ x: Math.round(x), y: Math.round(y), origin: 'viewport' })
          .press().release().perform();
      };
      return {
        raw: driver,
        touch: false,
        async goto(url) {
          await collect();
          await driver.get(url);
        },
        async reload() {
          await collect();
          await driver.navigate().refresh();
        },
        evaluate: (fn, ...args) => driver.executeScript(`return (${fn}).apply(null, arguments)`, ...args),
        tap: pointer,
        click: pointer,
        key: (name) => driver.actions().keyDown(keys[name]).keyUp(keys[name]).perform(),
        async screenshot(file) {
          fs.writeFileSync(file, Buffer.from(await driver.takeScreenshot(), 'base64'));
        },
        offline: async () => false,
        collect,
        async close() {
          await collect();
          await stop();
        },
      };
    },
    async close() {
      await Promise.all([...running].map((stop) => stop()));
    },
  };
  return browser;
}
