// A small static server for the built site, on 127.0.0.1 only and a free
// port. It serves the site's files and, under /_test/, the files the suite
// writes for the page to fetch (taps files); it lists no folder and serves
// nothing outside those two roots.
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

// Starts serving; resolves to { url, close() }. `log` collects every request
// that ended in an error status, so that a test can name missing files;
// `sent`, when given, every file served as { path, bytes } (its body, as a
// plain static server sends it: nothing is compressed on the way).
export async function serve({ site, extra, log = [], sent = null }) {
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
    const file = extraRoot && pathname.startsWith('/_test/')
      ? resolve(extraRoot, pathname.slice('/_test'.length))
      : resolve(siteRoot, pathname);
    if (!file) return fail(404);
    const size = fs.statSync(file).size;
    res.writeHead(200, {
      'Content-Type': contentType(file),
      'Content-Length': size,
      'Cache-Control': 'no-store',
    });
    if (req.method === 'HEAD') return res.end();
    sent?.push({ path: pathname, bytes: size });
    fs.createReadStream(file).on('error', () => res.destroy()).pipe(res);
  });
  await new Promise((ok, ko) => {
    server.once('error', ko);
    server.listen(0, '127.0.0.1', ok);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((ok) => {
      server.closeAllConnections?.();
      server.close(() => ok());
    }),
  };
}
