// A static server for the site folder on the loopback interface:
//   node serve.mjs [FOLDER] [PORT]   (default ../build-web, port 8080)
// The page needs no special headers: the engine is single-threaded and uses
// no shared memory, so any static host serves it as it is.
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

// cacheControl: what the files are sent with; the tests also serve them as
// long-lived, as many static hosts do.
export function serve(root, port = 0, { cacheControl = 'no-cache' } = {}) {
  const base = resolve(root);
  const server = createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch (e) {
      // A malformed escape or address: this request fails, the server goes on.
      res.writeHead(400, { 'content-type': 'text/plain' }).end('bad request\n');
      return;
    }
    let file = normalize(join(base, path.endsWith('/') ? path + 'index.html' : path));
    if (file !== base && !file.startsWith(base + sep)) {
      res.writeHead(403).end();
      return;
    }
    let size;
    try {
      const st = statSync(file);
      if (!st.isFile()) throw new Error('not a file');
      size = st.size;
    } catch (e) {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
      return;
    }
    res.writeHead(200, {
      'content-type': TYPES[extname(file)] || 'application/octet-stream',
      'content-length': size,
      'cache-control': cacheControl,
    });
    createReadStream(file).pipe(res);
  });
  return new Promise((done) => server.listen(port, '127.0.0.1', () => done(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const here = dirname(fileURLToPath(import.meta.url));
  const root = process.argv[2] || join(here, '..', 'build-web');
  const server = await serve(root, Number(process.argv[3] || 8080));
  console.log(`serving ${resolve(root)} at http://127.0.0.1:${server.address().port}/`);
}
