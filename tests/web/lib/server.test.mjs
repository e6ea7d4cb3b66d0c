// The suite's static server: what the page needs from it (the right types,
// wasm among them) and what it must never do (list a folder, serve a file
// outside its two roots).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve } from './server.mjs';

let dir;
let server;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-serve-'));
  const write = (name, text) => {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  };
  write('site/index.html', '<!doctype html>');
  write('site/pelmora.wasm', '\0asm');
  write('site/res_small.data', 'data');
  write('site/fonts/fonts.txt', 'a.ttf\tA');
  write('site/empty/.keep', '');
  write('fixtures/plan.txt', '75\n');
  write('secret.txt', 'outside');
  server = await serve({ site: path.join(dir, 'site'), extra: path.join(dir, 'fixtures') });
});

after(async () => {
  await server?.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

// A raw request, so that paths reach the server exactly as written.
function get(urlPath, method = 'GET') {
  const { port } = new URL(server.url);
  return new Promise((ok, ko) => {
    const req = http.request({ host: '127.0.0.1', port, path: urlPath, method }, (res) => {
      let body = '';
      res.on('data', (c) => { body += c; });
      res.on('end', () => ok({ status: res.statusCode, type: res.headers['content-type'], body }));
    });
    req.on('error', ko);
    req.end();
  });
}

test('serves the site and the fixtures with their types, and nothing else', async () => {
  assert.match(server.url, /^http:\/\/127\.0\.0\.1:\d+$/);
  const cases = [
    ['/', 200, 'text/html; charset=utf-8'],
    ['/?seed=3&level=2', 200, 'text/html; charset=utf-8'],
    ['/pelmora.wasm', 200, 'application/wasm'],
    ['/res_small.data', 200, 'application/octet-stream'],
    ['/fonts/fonts.txt', 200, 'text/plain; charset=utf-8'],
    ['/_test/plan.txt', 200, 'text/plain; charset=utf-8'],
    ['/missing.js', 404],
    ['/empty/', 404],                 // no folder listing
    ['/fonts', 404],
    ['/../secret.txt', 404],
    ['/%2e%2e/secret.txt', 404],
    ['/fonts/..%2f..%2fsecret.txt', 404],
    ['/_test/../../secret.txt', 404],
    ['/_test/', 404],
    ['/%00', 404],
    ['/%zz', 404],
  ];
  for (const [urlPath, status, type] of cases) {
    const res = await get(urlPath);
    assert.equal(res.status, status, urlPath);
    if (type) assert.equal(res.type, type, urlPath);
    assert.ok(!res.body.includes('outside'), `${urlPath} leaked a file outside the site`);
  }
  assert.equal((await get('/pelmora.wasm', 'HEAD')).status, 200);
  assert.equal((await get('/', 'POST')).status, 405);
});

test('puts a test\'s scripts first in the page only, and answers 404 where it is told to', async () => {
  const other = await serve({
    site: path.join(dir, 'site'), scripts: ['window.first = "</script>";'], missing: /\.data$/,
  });
  try {
    const { port } = new URL(other.url);
    const fetchText = async (p) => {
      const res = await fetch(`http://127.0.0.1:${port}${p}`);
      return { status: res.status, body: await res.text(), length: Number(res.headers.get('content-length')) };
    };
    for (const p of ['/', '/index.html', '/?seed=3']) {
      const page = await fetchText(p);
      assert.equal(page.body, '<script>window.first = "<\\/script>";</script><!doctype html>', p);
      assert.equal(page.length, Buffer.byteLength(page.body), `${p}: its length`);
    }
    assert.equal((await fetchText('/pelmora.wasm')).body, '\0asm', 'other files as they are');
    assert.equal((await fetchText('/res_small.data')).status, 404);
    assert.deepEqual(other.log, ['404 GET /res_small.data']);
  } finally {
    await other.close();
  }
});

test('holds what it is told to hold until release(), and answers the rest at once', async () => {
  const other = await serve({ site: path.join(dir, 'site'), held: /\.data$/ });
  try {
    const { port } = new URL(other.url);
    let answered = false;
    const slow = fetch(`http://127.0.0.1:${port}/res_small.data`).then(async (res) => {
      answered = true;
      return res.text();
    });
    // The page itself comes while the data waits; only then is the data let go.
    assert.equal(await (await fetch(`http://127.0.0.1:${port}/pelmora.wasm`)).text(), '\0asm');
    await other.asked(/^\/res_small\.data$/, 'the held file');
    assert.equal(answered, false, 'the held file was answered before release()');
    assert.deepEqual(other.heldPaths, ['/res_small.data']);
    other.release();
    assert.equal(await slow, 'data');
    assert.equal(await (await fetch(`http://127.0.0.1:${port}/res_small.data`)).text(), 'data', 'after release, at once');
    // A file that never comes is named when the server closes.
    const never = other.asked(/^\/res_large\.data$/, 'the large set');
    await other.close();
    await assert.rejects(never, /the large set were never asked for/);
  } finally {
    await other.close();
  }
});
