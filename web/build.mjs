// Bundles the page into the site folder (default ../build-web): index.html,
// page.js and page.css beside the worker and the wasm that CMake puts there.
import { build } from 'esbuild';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = resolve(process.argv[2] || join(here, '..', 'build-web'));
mkdirSync(out, { recursive: true });

await build({
  entryPoints: { page: join(here, 'page', 'main.js') },
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['chrome100', 'firefox100', 'safari15'],
  outdir: out,
  legalComments: 'linked',
  logLevel: 'warning',
});
await build({
  entryPoints: { page: join(here, 'page', 'style.css') },
  bundle: true,
  minify: true,
  outdir: out,
  logLevel: 'warning',
});
copyFileSync(join(here, 'page', 'index.html'), join(out, 'index.html'));
console.log(`page bundled into ${out}`);
