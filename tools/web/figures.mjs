// The web page's figures for the README, each the median of five runs in Debian's headless
// Chromium with software GL: the bytes a browser fetches to reach the menu (gzip where the server
// offers it), the time from navigation to the game's first frame and to the menu's first frame,
// and the frames per second on each game's busiest screen at 1024x768. Pin it to the cores it is
// measured on:  taskset -c 0,1 node tools/web/figures.mjs   (needs build/web/: tools/web.sh)
import { Fingers, openGame, startStage, waitForLine, waitGame, where } from './page_driver.mjs';

const kRuns = 5;
const kMeasureMs = 3000;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// One fresh visit: bytes and times to the menu.
async function visit(stage) {
  const context = await stage.browser.newContext({ hasTouch: true });
  const page = await context.newPage();
  let bytes = 0;
  page.on('requestfinished', async (request) => {
    const sizes = await request.sizes();
    bytes += sizes.responseBodySize + sizes.responseHeadersSize;
  });
  const seen = { lines: [] };
  page.on('console', (message) => seen.lines.push(message.text()));
  const start = Date.now();
  await page.goto(`${stage.origin}/index.html`);
  await page.waitForFunction(() => window.Module && Module.calledRun && Module._kestrine_time() > 0, null,
    { polling: 5, timeout: 60000 });
  const firstFrame = Date.now() - start;
  await waitForLine(page, seen, 'presenting .... [101]', 0, 60000);
  const menu = Date.now() - start;
  const menuBytes = bytes;
  await context.close();
  return { bytes: menuBytes, firstFrame, menu };
}

// Browser frames a second over a few seconds of the screen as it is now.
function framesPerSecond(page) {
  return page.evaluate((ms) => new Promise((done) => {
    let frames = 0;
    const start = performance.now();
    const tick = () => {
      ++frames;
      const gone = performance.now() - start;
      if (gone < ms) {
        requestAnimationFrame(tick);
      } else {
        done((frames * 1000) / gone);
      }
    };
    requestAnimationFrame(tick);
  }), kMeasureMs);
}

// Each game brought to its busiest screen from a fresh page, in real time.
const games = [
  { name: 'hostage rescue, in play', item: 0, close: '#104/button_skip', busy: (f) => f.tapNode('#100') },
  { name: 'shooting training, in play', item: 1, close: '#104/button_skip', busy: (f) => f.tapNode('background/bull') },
  { name: 'defence, enemies walking up and firing', item: 2, close: 'title',
    busy: async (f) => f.press(0, await where(f.page, 'enemy')) },
  { name: 'sniper, through the scope', item: 3, close: 'title', busy: (f) => f.tapNode('aim_btn') },
];

async function busiest(stage, game) {
  const context = await stage.browser.newContext({ hasTouch: true });
  const { page, seen } = await openGame(context, stage.origin);
  const fingers = await Fingers.on(page);
  await waitForLine(page, seen, 'presenting .... [101]', 0, 60000);
  await waitGame(page, 2.5);
  await fingers.tapNode('#102');
  await waitForLine(page, seen, 'presenting .... [103]');
  await waitGame(page, 1);
  await fingers.scrollTo('list_mini_game', game.item);
  await fingers.tapNode('list_mini_game', game.item);
  await waitGame(page, 1.5);
  await fingers.tapNode(game.close);
  await waitGame(page, 4);
  await game.busy(fingers);
  await waitGame(page, 0.5);
  const fps = await framesPerSecond(page);
  await context.close();
  return fps;
}

const stage = await startStage();
try {
  const visits = [];
  for (let i = 0; i < kRuns; ++i) {
    visits.push(await visit(stage));
  }
  console.log(`bytes to the menu: ${median(visits.map((v) => v.bytes))}`);
  console.log(`navigation to the first frame: ${median(visits.map((v) => v.firstFrame))} ms`);
  console.log(`navigation to the menu's first frame: ${median(visits.map((v) => v.menu))} ms`);
  for (const game of games) {
    const runs = [];
    for (let i = 0; i < kRuns; ++i) {
      runs.push(await busiest(stage, game));
    }
    console.log(`frames a second, ${game.name}: ${median(runs).toFixed(1)} (runs: ${runs.map((r) => r.toFixed(1)).join(' ')})`);
  }
} finally {
  await stage.stop();
}
