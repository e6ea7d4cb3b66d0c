// Finding the programs the suite drives (browsers, their drivers, Xvfb).
import fs from 'node:fs';
import path from 'node:path';

// The first of `paths`, then of `names` looked up on PATH, that is an
// executable file; null when none is. Empty entries (an unset variable) are
// passed over.
export function findExecutable(paths, names = []) {
  const candidates = [...paths];
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    if (dir) for (const name of names) candidates.push(path.join(dir, name));
  }
  for (const c of candidates) {
    if (!c) continue;
    try {
      fs.accessSync(c, fs.constants.X_OK);
      return c;
    } catch {}
  }
  return null;
}
