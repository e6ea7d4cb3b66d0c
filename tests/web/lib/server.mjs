// A small static server for the built site, on 127.0.0.1 only and a free
// port. It serves the site's files and, under /_test/, the files the suite
// writes for the page to fetch (taps files); it lists no folder and serves
// nothing outside those two roots. For a test it may also put scripts at the
// top of the page (a browser made to refuse storage, a recorder of errors
// where the driver reports none) and answer 404 for files it has.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.mp3': 'audio/mpeg',
  '.ttf': 'font/ttf',
  '.otf': 'font/otf',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
  '.xml': 'application/xml; charset=utf-8',
  '.plist': 'application/xml; charset=utf-8',
};

export function contentType(file) {
  return types[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

// The file under `root` that `urlPath` names, or null when it names none
// (a folder without index.html, a path that climbs out, a missing file).
function resolve(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const file = path.join(root, path.normalize('/' + decoded));
  if (file !== root && !file.startsWith(root + path.sep)) return null;
  let stat;
  try {
    stat = fs.statSync(file);
  } catch {
    return null;
  }
  if (stat.isDirectory()) {
    const index = path.join(file, 'index.html');
    return fs.existsSync(index) ? index : null;
  }
  return stat.isFile() ? file : null;
}

// The page with `scripts` (JavaScript source) run first, before anything of its own.
function withScripts(html, scripts) {
  const tags = scripts.map((s) => `<script>${s.replace(/<\/script/gi, '<\\/script')}</script>`).join('');
  const head = html.search(/<head[^>]*>/i);
  if (head < 0) return tags + html;
  const at = html.indexOf('>', head) + 1;
  return html.slice(0, at) + tags + html.slice(at);
}

// Starts serving; resolves to { url, log, close() }. `log` collects every
// request that ended in an error status, so that a test can name missing
// files; `sent`, when given, every file served as { path, bytes } (its body,
// as a plain static server sends it: nothing is compressed on the way).
// `scripts` go at the top of every index.html served; a path that `missing`
// matches is answered 404 as if the site had no such file. A path that
// `held` matches (a RegExp, or anything with a test(path) of its own, which may
// start holding later) is answered only once release() is called (a file on a
// slow network, for exactly as long as a test wants); `heldPaths` lists those asked for.
// asked(pattern, what) resolves once a path that `pattern` matches has been
// asked for (before the call or after it), and fails naming `what` if the
// server closes first.
export async function serve({ site, extra, log = [], sent = null, scripts = [], missing = null, held = null }) {
  let released = !held;
  const waiting = [];
  const heldPaths = [];
  const requested = [];
  const watchers = [];  // { pattern, ok, never } of asked() calls not yet answered
  const siteRoot = fs.realpathSync(site);
  const extraRoot = extra ? fs.realpathSync(extra) : null;
  const server = http.createServer((req, res) => {
    const fail = (status) => {
      log.push(`${status} ${req.method} ${req.url}`);
      res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end(`${status}\n`);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return fail(405);
    const { pathname } = new URL(req.url, 'http://127.0.0.1');
    requested.push(pathname);
    for (let i = watchers.length - 1; i >= 0; --i)
      if (watchers[i].pattern.test(pathname)) watchers.splice(i, 1)[0].ok();
    if (missing?.test(pathname)) return fail(404);
    if (!released && held.test(pathname)) {
      heldPaths.push(pathname);
      waiting.push(() => answer(req, res, pathname, fail));
      return;
    }
    answer(req, res, pathname, fail);
  });
  function answer(req, res, pathname, fail) {
    const file = extraRoot && pathname.startsWith('/_test/')
      ? resolve(extraRoot, pathname.slice('/_test'.length))
      : resolve(siteRoot, pathname);
    if (!file) return fail(404);
    const page = scripts.length > 0 && path.basename(file) === 'index.html'
      ? Buffer.from(withScripts(fs.readFileSync(file, 'utf8'), scripts)) : null;
    const size = page ? page.length : fs.statSync(file).size;
    res.writeHead(200, {
      'Content-Type': contentType(file),
      'Content-Length': size,
      'Cache-Control': 'no-store',
    });
    if (req.method === 'HEAD') return res.end();
    sent?.push({ path: pathname, bytes: size });
    if (page) return res.end(page);
    fs.createReadStream(file).on('error', () => res.destroy()).pipe(res);
  }
  await new Promise((ok, ko) => {
    server.once('error', ko);
    server.listen(0, '127.0.0.1', ok);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    log,
    heldPaths,
    asked: (pattern, what) => new Promise((ok, ko) => {
      if (requested.some((p) => pattern.test(p))) return ok();
      const never = () => ko(new Error(`${what} were never asked for (asked: ${requested.join(' ')})`));
      watchers.push({ pattern, ok, never });
    }),
    release: () => {
      released = true;
      for (const go of waiting.splice(0)) go();
    },
    close: () => new Promise((ok) => {
      // What was still awaited never came: said by name, once the test's own
      // limit has ended it.
      for (const w of watchers.splice(0)) w.never();
      server.closeAllConnections?.();
      server.close(() => ok());
    }),
  };
}
