// The page's figures on this machine (make bench-web): navigation to the first drawn frame and to the start
// page, and the frame time of play (the built-in player at work) in headless chromium's software WebGL, at a
// phone's canvas and at the native benchmark's 540x960. Figures, not a test: nothing here passes or fails.
import { launch, load, phone, sleep, startServer, state } from './harness.mjs';

const loads = Number(process.env.LOADS || 5);
const playSeconds = Number(process.env.PLAY_SECONDS || 10);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await startServer();
try {
  const firstFrame = [];
  const startPage = [];
  for (let i = 0; i < loads; i++) {
    const game = await launch(phone);
    try {
      await load(game, server.address);
      startPage.push(await game.page.evaluate(() => performance.now()));
      firstFrame.push(await game.page.evaluate(() => window.sunkiss.firstFrameMs));
    } finally {
      await game.close();
    }
  }
  console.log(`navigation to the first drawn frame: median ${median(firstFrame).toFixed(0)} ms of ${loads} loads ` +
    `(${firstFrame.map((x) => x.toFixed(0)).join(', ')})`);
  console.log(`navigation to the start page shown: median ${median(startPage).toFixed(0)} ms`);

  const sizes = [
    ['phone 390x844 CSS at 2x (canvas 780x1688)', phone],
    ['540x960 at 1x (the native benchmark\'s size)', { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true }],
  ];
  for (const [name, viewport] of sizes) {
    const game = await launch(viewport);
    try {
      await load(game, server.address, '?autoplay');
      await game.page.waitForFunction(() => window.sunkiss.state.page === 'Gameplay', { timeout: 30000 });
      await sleep(1000);
      // Every animation frame's time, on the page's clock, while she plays, and the game's own work in it.
      const [times, work] = await game.page.evaluate((seconds) => new Promise((resolve) => {
        const out = [];
        const ownWork = [];
        let last = performance.now();
        const end = last + seconds * 1000;
        const step = (now) => {
          out.push(now - last);
          ownWork.push(window.sunkiss.state.workMs);
          last = now;
          if (now < end) requestAnimationFrame(step);
          else resolve([out, ownWork]);
        };
        requestAnimationFrame(step);
      }), playSeconds);
      const s = await state(game);
      const mean = times.reduce((a, b) => a + b, 0) / times.length;
      console.log(`frame time of play, ${name}: median ${median(times).toFixed(1)} ms, mean ${mean.toFixed(1)} ms ` +
        `(${times.length} frames in ${playSeconds} s; ${s.page}, level ${s.level}); the game's frame and its ` +
        `draw calls: median ${median(work).toFixed(1)} ms`);
    } finally {
      await game.close();
    }
  }
} finally {
  server.stop();
}
