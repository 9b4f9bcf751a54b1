// The browser build (make web) in the system's chromium, headless, as a phone with touch: it loads without
// an error, draws, starts with a tap, follows a drag, keeps a won level across a reload, holds the game
// while its tab is hidden and keeps its buttons clear of a notch's safe-area insets. Each test has a browser
// profile of its own, so saved progress never leaks.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { decodePng } from './png.mjs';
import { holdSound, launch, load, phone, sleep, sound, startServer, state, until } from './harness.mjs';

let server;

before(async () => { server = await startServer(); });
after(() => server?.stop());

async function openGame(t, query = '') {
  const game = await launch(phone);
  t.after(game.close);
  await load(game, server.address, query);
  return game;
}

// The canvas shows a picture: many colours, and brightness that varies across it.
async function assertDrawn(game) {
  const shot = decodePng(Buffer.from(await game.page.screenshot({ type: 'png' })));
  const colours = new Set();
  let sum = 0, squares = 0, n = 0;
  for (let i = 0; i < shot.pixels.length; i += shot.channels * 97) {
    const [r, g, b] = shot.pixels.subarray(i, i + 3);
    colours.add((r << 16) | (g << 8) | b);
    const luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    sum += luma;
    squares += luma * luma;
    n++;
  }
  const spread = Math.sqrt(squares / n - (sum / n) ** 2);
  assert.ok(colours.size > 200, `the picture has only ${colours.size} colours`);
  assert.ok(spread > 10, `the picture's brightness hardly varies (${spread.toFixed(1)})`);
}

// Taps the button of that name where the page says it is (the game's pixels, from the bottom-left).
async function tapButton(game, name) {
  const s = await state(game);
  const button = s.buttons.find((b) => b.name === name);
  assert.ok(button, `no button ${name} to tap; there are: ${s.buttons.map((b) => b.name).join(', ')}`);
  const x = (button.x * phone.width) / s.screen.width;
  const y = ((s.screen.height - button.y) * phone.height) / s.screen.height;
  await game.page.touchscreen.tap(x, y);
}

async function tapToStart(game) {
  await until(game, 'the start page', (s) => s.page === 'WaitingForInput', 20000);
  await game.page.touchscreen.tap(phone.width / 2, phone.height * 0.7);
  return until(game, 'play after a tap', (s) => s.page === 'Gameplay', 5000);
}

// She follows a finger that moves `dx` CSS pixels across the screen.
async function drag(game, dx) {
  const y = phone.height * 0.7;
  let x = phone.width / 2;
  await game.page.touchscreen.touchStart(x, y);
  for (let i = 0; i < 10; i++) {
    x += dx / 10;
    await game.page.touchscreen.touchMove(x, y);
    await sleep(60);
  }
  await sleep(300);
  await game.page.touchscreen.touchEnd();
}

test('the page loads with no error and draws the beach', async (t) => {
  const game = await openGame(t);
  await sleep(1000);
  const s = await state(game);
  assert.equal(s.page, 'WaitingForInput');
  assert.equal(s.level, 1);
  const canvas = await game.page.evaluate(() => [document.getElementById('canvas').width,
    document.getElementById('canvas').height]);
  assert.deepEqual(canvas, [phone.width * phone.deviceScaleFactor, phone.height * phone.deviceScaleFactor]);
  await assertDrawn(game);
  assert.deepEqual(game.errors, []);
});

test('a tap starts play and the sound, and a drag moves her across the beach', async (t) => {
  const game = await openGame(t);
  await holdSound(game);
  assert.equal(await sound(game), 'suspended', 'sound before the first tap');
  const playing = await tapToStart(game);
  assert.equal(await sound(game), 'running', 'sound after the first tap');
  assert.ok(Math.abs(playing.position.x) < 0.01, `she starts in the middle, not at ${playing.position.x}`);
  await drag(game, -150);
  const left = await state(game);
  assert.ok(left.position.x < -1, `a drag to the left took her to x ${left.position.x}`);
  await drag(game, 250);
  const right = await state(game);
  assert.ok(right.position.x > left.position.x + 1, `a drag to the right took her from ${left.position.x} to ${right.position.x}`);
  assert.ok(right.position.z > playing.position.z, 'she walks on');
  assert.deepEqual(game.errors, []);
});

test('a hidden tab holds the game and its sound; back on it, the pause page waits for a tap on RESUME', async (t) => {
  const game = await openGame(t);
  await tapToStart(game);
  await sleep(500);
  const other = await game.browser.newPage();
  await other.bringToFront();
  const held = await until(game, 'the game held while hidden', (s) => s.away && s.paused, 5000);
  await sleep(1500);
  const still = await state(game);
  assert.equal(still.progress, held.progress, 'the level went on while the tab was hidden');
  assert.equal(still.position.z, held.position.z);
  assert.equal(await sound(game), 'suspended', 'sound while the tab is hidden');
  await game.page.bringToFront();
  const back = await until(game, 'the page back', (s) => !s.away, 5000);
  assert.equal(await sound(game), 'running', 'sound when the tab is back');
  assert.equal(back.menu, 'Pause', 'the pause page is not up after the tab came back');
  await sleep(500);
  assert.equal((await state(game)).progress, held.progress, 'the game went on before the player resumed');
  await tapButton(game, 'Resume');
  await until(game, 'play going on after RESUME', (s) => !s.paused && s.progress > held.progress, 5000);
  assert.deepEqual(game.errors, []);
});

test('the browser\'s back button pauses play and, on the pause page, resumes it', async (t) => {
  const game = await openGame(t);
  await tapToStart(game);
  await game.page.goBack();
  await until(game, 'the pause page after back', (s) => s.menu === 'Pause' && s.paused, 5000);
  assert.ok(game.page.url().startsWith(server.address), `back left the page for ${game.page.url()}`);
  await game.page.goBack();
  await until(game, 'play again after a second back', (s) => s.menu === null && !s.paused, 5000);
  assert.deepEqual(game.errors, []);
});

test('a GL context the browser takes away is drawn into again when it comes back', async (t) => {
  const game = await openGame(t);
  await tapToStart(game);
  await game.page.evaluate(() => {
    window.skLose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.skLose.loseContext();
  });
  const lost = await state(game);
  await until(game, 'the game going on without its context', (s) => s.frame > lost.frame + 5, 5000);
  await game.page.evaluate(() => window.skLose.restoreContext());
  await sleep(1500);
  await assertDrawn(game);
  assert.deepEqual(game.errors, []);
});

// The insets a phone's notch, rounded corners and home bar take, in CSS pixels, as the browser gives them to
// the page's CSS (env(safe-area-inset-*)).
async function setSafeArea(game, { top = 0, right = 0, bottom = 0, left = 0 }) {
  const cdp = await game.page.createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', {
    insets: { top, topMax: top, right, rightMax: right, bottom, bottomMax: bottom, left, leftMax: left },
  });
}

const buttonNamed = (s, name) => s.buttons.find((b) => b.name === name);

test('a phone\'s safe-area insets reach the game in its pixels, and its buttons keep clear of the notch', async (t) => {
  const game = await openGame(t);
  await until(game, 'the start page', (s) => s.page === 'WaitingForInput', 20000);
  const plain = await state(game);
  assert.deepEqual(plain.safeArea, { top: 0, right: 0, bottom: 0, left: 0 });
  const settings = buttonNamed(plain, 'SettingsButton');
  assert.ok(settings, 'no SETTINGS button on the start page');

  // An upright phone's notch and home bar: the scale stays (the width sets it), the top-right button moves
  // down by the notch, and a tap where it now is opens the settings.
  const ratio = phone.deviceScaleFactor;
  await setSafeArea(game, { top: 47, bottom: 34 });
  const notched = await until(game, 'the insets in the game',
    (s) => s.safeArea.top === 47 * ratio && s.safeArea.bottom === 34 * ratio, 5000);
  assert.equal(notched.safeArea.left, 0);
  const moved = buttonNamed(notched, 'SettingsButton');
  assert.ok(Math.abs(moved.x - settings.x) < 0.01, `SETTINGS moved sideways from ${settings.x} to ${moved.x}`);
  assert.ok(Math.abs(moved.y - (settings.y - 47 * ratio)) < 0.01,
    `SETTINGS at y ${moved.y}, not the notch's ${47 * ratio} pixels below ${settings.y}`);
  await tapButton(game, 'SettingsButton');
  await until(game, 'the settings page', (s) => s.menu === 'Settings', 5000);
  await tapButton(game, 'Back');
  await until(game, 'the start page again', (s) => s.menu === null, 5000);

  // Rounded corners at the sides: the button keeps inside the right inset.
  await setSafeArea(game, { left: 20, right: 20 });
  const sides = await until(game, 'the side insets in the game',
    (s) => s.safeArea.left === 20 * ratio && s.safeArea.right === 20 * ratio && s.safeArea.top === 0, 5000);
  assert.ok(buttonNamed(sides, 'SettingsButton').x < sides.screen.width - 20 * ratio);

  // Without insets again, everything is back where it was.
  await setSafeArea(game, {});
  const back = await until(game, 'no insets again', (s) => s.safeArea.left === 0 && s.safeArea.right === 0, 5000);
  assert.deepEqual(buttonNamed(back, 'SettingsButton'), settings);
  assert.deepEqual(game.errors, []);
});

test('a won level is kept: a reload starts at the next one', async (t) => {
  // The built-in player (?autoplay) plays the first level through.
  const game = await openGame(t, '?autoplay');
  await until(game, 'the first level won', (s) => s.level === 2, 120000);
  // Written back with the frame that changed it; a second lets the store's batch be certain.
  await sleep(1000);
  const saved = await game.page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('sunkiss:')));
  assert.ok(saved.length > 0, 'nothing of the game is in the page\'s local storage');
  const reached = await game.page.evaluate(() => {
    const key = Object.keys(localStorage).find((k) => k.startsWith('sunkiss:') && k.endsWith(':LevelReached'));
    return key ? localStorage.getItem(key) : null;
  });
  assert.match(reached ?? '', /^s:\{"level":1,"name":"[^"]+"\}$/, 'the level reached is stored by its name too');
  await load(game, server.address);
  await sleep(500);
  const s = await state(game);
  assert.equal(s.level, 2, 'the reload did not start at the level won');
  assert.equal(s.page, 'WaitingForInput');
  assert.deepEqual(game.errors, []);
});
