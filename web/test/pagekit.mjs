// Shared by the browser tests: a server for the site folder, Chromium, the
// page opened and ready, moves clicked on the board, the page's state.
import { after, before } from 'node:test';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { launchBrowser } from './browser.mjs';
import { repo, webBuild } from './support.mjs';
import { serve } from '../serve.mjs';

export const shots = process.env.ZORVEK_WEB_SHOTS || join(repo, 'build-web-shots');

export async function startSite() {
  const server = await serve(webBuild);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchBrowser();
  return {
    url,
    browser,
    close: async () => {
      await browser.close();
      server.close();
    },
  };
}

// A fresh context (no kept state, no service worker) and the page ready.
export async function openPage(site, { path = '', viewport = { width: 1280, height: 900 }, colorScheme, context } = {}) {
  const ctx = context || (await site.browser.newContext({ viewport, colorScheme }));
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(site.url + path);
  await waitReady(page);
  return { page, errors, context: ctx };
}

export const waitReady = (page) => page.waitForFunction(() => window.zorvekPage?.started && window.zorvekPage.engine.ready, null, { timeout: 20000 });

export const pageState = (page) =>
  page.evaluate(() => ({
    fen: window.zorvekPage.fen,
    history: window.zorvekPage.history,
    searching: window.zorvekPage.searching,
    result: window.zorvekPage.result,
    mode: window.zorvekPage.mode,
    stats: window.zorvekPage.stats,
    message: document.getElementById('message').textContent,
    status: document.getElementById('engine-status').textContent,
    boardFen: document.querySelector('[data-testid=board]').dataset.fen,
    lines: [...document.querySelectorAll('[data-testid=engine-line]')].map((l) => ({ move: l.dataset.move, text: l.textContent })),
    moves: document.querySelector('[data-testid=moves]').textContent,
    pgn: document.getElementById('pgn').value,
  }));

// A move clicked as a person would: the piece, then its square.
export async function clickMove(page, from, to) {
  const box = await page.locator('#board cg-board').boundingBox();
  const black = await page.locator('#board').evaluate((el) => el.classList.contains('orientation-black'));
  const size = box.width / 8;
  const point = (sq) => {
    let file = sq.charCodeAt(0) - 97;
    let rank = Number(sq[1]) - 1;
    if (black) {
      file = 7 - file;
      rank = 7 - rank;
    }
    return { x: box.x + (file + 0.5) * size, y: box.y + (7 - rank + 0.5) * size };
  };
  const a = point(from);
  const b = point(to);
  const fen = await page.locator('#board').getAttribute('data-fen');
  await page.mouse.click(a.x, a.y);
  await page.mouse.click(b.x, b.y);
  // The board's position changes with the move (not with a promotion choice).
  await page.waitForFunction((f) => document.getElementById('board').dataset.fen !== f, fen, { timeout: 2000 }).catch(() => {});
}

// Types a FEN and presses Analyse; waits for a first line unless told not to.
export async function analyseFen(page, fen, wait = true) {
  await page.fill('#fen', fen);
  await page.click('[data-testid=analyse]');
  if (wait) await page.waitForSelector('[data-testid=engine-line]', { timeout: 15000 });
}

export async function importPgn(page, text) {
  await page.evaluate(() => (document.getElementById('pgn-box').open = true));
  await page.fill('#pgn', text);
  await page.click('#import-pgn');
}

export async function shot(page, name, { top = true, fullPage = false } = {}) {
  mkdirSync(shots, { recursive: true });
  if (top) await page.evaluate(() => window.scrollTo(0, 0));
  await page.waitForTimeout(250); // the last move's animation
  await page.screenshot({ path: join(shots, `${name}.png`), fullPage });
}

// One site for a test file, started before its tests and closed after them:
// `site()` is the running site, `open(options)` a ready page on it.
export function siteForTests() {
  let running;
  before(async () => {
    running = await startSite();
  });
  after(async () => {
    await running?.close();
  });
  return { site: () => running, open: (options) => openPage(running, options) };
}
