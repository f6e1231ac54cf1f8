// Bundles the page into the site folder (default ../build-web): index.html,
// page.js, page.css, the manifest, the icon and the service worker, beside
// the worker and the wasm that CMake puts there. The version shown is the
// project's (top-level CMakeLists.txt), as the engine's banner gives it.
import { build } from 'esbuild';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.argv[2] || join(here, '..', 'build-web'));
mkdirSync(out, { recursive: true });

export function projectVersion(cmakeText = readFileSync(join(here, '..', 'CMakeLists.txt'), 'utf8')) {
  const m = /project\(\s*zorvek\s+VERSION\s+(\d+)\.(\d+)(?:\.\d+)*/i.exec(cmakeText);
  if (!m) throw new Error('no project(zorvek VERSION …) line in CMakeLists.txt');
  return `${m[1]}.${m[2]}`;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const version = projectVersion();
  await build({
    entryPoints: { page: join(here, 'page', 'main.js') },
    bundle: true,
    minify: true,
    format: 'iife',
    target: ['chrome100', 'firefox100', 'safari15'],
    outdir: out,
    legalComments: 'linked',
    logLevel: 'warning',
    define: { __ZORVEK_VERSION__: JSON.stringify(version) },
  });
  await build({
    entryPoints: { page: join(here, 'page', 'style.css') },
    bundle: true,
    minify: true,
    outdir: out,
    logLevel: 'warning',
  });
  for (const f of ['index.html', 'icon.svg', 'manifest.webmanifest']) copyFileSync(join(here, 'page', f), join(out, f));

  // The service worker's cache is named after a hash of everything it keeps,
  // so a new build replaces the old cache at its first visit.
  const files = ['index.html', 'page.js', 'page.css', 'icon.svg', 'manifest.webmanifest', 'zorvek-worker.js', 'zorvek-worker.wasm'];
  const hash = createHash('sha256');
  for (const f of files) if (existsSync(join(out, f))) hash.update(readFileSync(join(out, f)));
  const sw = readFileSync(join(here, 'page', 'sw.js'), 'utf8')
    .replace('__CACHE_NAME__', `zorvek-${version}-${hash.digest('hex').slice(0, 12)}`)
    .replace('__FILES__', JSON.stringify(['./', ...files]));
  writeFileSync(join(out, 'sw.js'), sw);
  console.log(`page ${version} bundled into ${out}`);
}
