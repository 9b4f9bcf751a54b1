// What the page's tests and measurements share: the page served from build/web/ by tools/serve-web (on a
// port of its own), and the system's chromium, headless, in a profile of its own, with the page open.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// A phone held upright, at twice the CSS pixels, with touch.
export const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The server's address, and a function that stops it.
export async function startServer() {
  assert.ok(fs.existsSync(path.join(root, 'build/web/index.html')), 'build/web is missing: run make web');
  const server = spawn(path.join(root, 'tools/serve-web'), [], {
    env: { ...process.env, PORT: '0', QUIET: '1' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/(http:\/\/[^\s]+\/)/);
      if (found) resolve(found[1]);
    });
    server.on('exit', (code) => reject(new Error(`the page's server ended (${code})`)));
  });
  return { address, stop: () => server.kill() };
}

// A browser of its own (its own profile, so its own local storage) with one page in the given viewport. The
// page's console errors, uncaught errors and failed requests are collected in `errors`.
export async function launch(viewport = phone) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sunkiss-chromium-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
    // Containers often give /dev/shm only a few megabytes, where chromium's renderer would crash.
    '--disable-dev-shm-usage'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('requestfailed', (r) => errors.push(`${r.url()}: ${r.failure()?.errorText}`));
  await page.setViewport(viewport);
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, page, errors, viewport, close };
}

// Opens the game (`query`: its command line, e.g. '?autoplay') and waits for its first page.
export async function load(game, address, query = '') {
  await game.page.goto(address + query, { waitUntil: 'load' });
  await game.page.waitForFunction(() => window.sunkiss?.state?.page, { timeout: 30000, polling: 'raf' });
}

export const state = (game) => game.page.evaluate(() => window.sunkiss.state);

// Headless chromium lets sound start without a tap, which a phone does not: this holds it as a phone would.
export const holdSound = (game) => game.page.evaluate(() =>
  Promise.all(Object.values(AL.contexts).map((c) => c.audioCtx.suspend())));

// The state of the Web Audio contexts emscripten's OpenAL plays through ('running', 'suspended').
export const sound = (game) => game.page.evaluate(() =>
  Object.values(AL.contexts).map((c) => c.audioCtx.state).join(',') || 'no sound context');

export async function until(game, what, check, timeoutMs) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await state(game);
    if (check(last)) return last;
    await sleep(100);
  }
  assert.fail(`${what} within ${timeoutMs / 1000} s; the page's state: ${JSON.stringify(last)}`);
}
