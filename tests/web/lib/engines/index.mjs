// The engines of the browser suite, in the order a run reports them. Each
// adapter gives: name; missing() (why it cannot run here, or null); cannot
// (what its driver cannot do, by need: touch, offline, restart, pages);
// launch({ profile, lang, work }) -> { version (null until a tab has shown it),
// tab(device, problems), close() };
// and optionally pageScripts (put at the top of every page the servers send)
// and seesResponses: false (the harness then reads the servers' error logs).
// Engines that draw in a window start an X server of their own for each
// browser (xvfb.mjs).
import * as chromium from './chromium.mjs';
import * as firefox from './firefox.mjs';
import * as webkit from './webkit.mjs';

export const adapters = { chromium, firefox, webkit };
export const ENGINES = Object.keys(adapters);
