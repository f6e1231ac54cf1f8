// The local server: a malformed request is answered 400 and the server
// serves on; nothing outside the site folder is given out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../serve.mjs';

const get = (port, path) =>
  new Promise((done, fail) => {
    const req = request({ host: '127.0.0.1', port, path }, (res) => {
      res.resume();
      res.on('end', () => done(res.statusCode));
    });
    req.on('error', fail);
    req.end();
  });

test('malformed requests get 400 and the server keeps serving', async () => {
  const root = mkdtempSync(join(tmpdir(), 'zorvek-serve-'));
  writeFileSync(join(root, 'index.html'), '<!doctype html>');
  const server = await serve(root);
  const port = server.address().port;
  try {
    const cases = [
      ['/%E0%A4%A', 400],
      ['/%', 400],
      ['/', 200],
      ['/index.html', 200],
      ['/missing.js', 404],
      ['/..%2f..%2fetc%2fpasswd', 403],
      ['/', 200],
    ];
    for (const [path, status] of cases) assert.equal(await get(port, path), status, path);
  } finally {
    server.close();
  }
});
