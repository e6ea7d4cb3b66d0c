// An X server of its own (Xvfb, no screen) for one browser: a window of one
// browser never takes the focus from another's (a page that loses the focus
// cancels the touch under way), and nothing is drawn on a real screen. The
// server picks a free display number itself (-displayfd), as tests/with-xvfb does.
import { spawn } from 'node:child_process';

import { findExecutable } from './executable.mjs';

export function xvfbMissing() {
  return findExecutable([], ['Xvfb']) ? null : 'no Xvfb for its X server (scripts/bootstrap installs xvfb)';
}

// Resolves to { display (':N'), close() } once the server is up.
export function startXvfb({ width, height }) {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const close = () => new Promise((ok) => {
    if (server.exitCode !== null || server.signalCode !== null) return ok();
    server.once('exit', () => ok());
    server.kill();
  });
  return new Promise((ok, ko) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error('Xvfb did not start within 60 s')), 60000);
    const fail = (e) => {
      clearTimeout(timer);
      close().then(() => ko(e));
    };
    server.once('error', (e) => fail(new Error(`Xvfb did not start: ${e.message}`)));
    server.once('exit', (code) => fail(new Error(`Xvfb ended (${code}) before it was ready`)));
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (!text.includes('\n')) return;
      clearTimeout(timer);
      server.removeAllListeners('exit');
      server.stdio[3].destroy();
      ok({ display: `:${text.trim()}`, close });
    });
  });
}
