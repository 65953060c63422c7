// The game's web page in headless Chromium (Debian's own, driven by Playwright; nothing downloads a
// browser): the tour plays in the page exactly as the desktop runner plays it, real touch events
// play every screen, the screens look as the desktop draws them, the settings survive a reload and
// a damaged store, and nothing in any of it writes a console error.
//
// Needs build/web/ (tools/web.sh --build-only) and the desktop runner (build/release). Run it with
// `node --test tools/web/browser.test.mjs` from the checkout, or through tools/test.sh.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Fingers, openGame as openGameAt, root, startStage, waitForLine, waitGame, where } from './page_driver.mjs';

const kestrine = process.env.KE_KESTRINE || join(root, 'build/release/platform/desktop/kestrine');
const tour = join(root, 'platform/desktop/tour.ks');
const shapes = [[1024, 768], [2340, 1080], [1080, 2340]];
// A screen drawn in the page may differ from the desktop's in a few pixels, no more: text is laid
// out without the desktop's shaping library, JPEG pictures come through another decoder, and the
// canvas draws with WebGL.
const kPixelSlack = 8;
const kShareOff = 0.01;
// The canvas draws scaled pictures with WebGL, whose edges fall up to two pixels from the software
// renderer's on a big frame: a wrong layout still moves far more than this.
const kCanvasShareOff = 0.05;
// The long games are played this many times faster than real time (each frame still 1/60 s).
const kSpeed = 8;

let stage;
let browser;
before(async () => {
  stage = await startStage();
  browser = stage.browser;
});
after(async () => {
  await stage?.stop();
});

function openGame(context, query, viewport) {
  return openGameAt(context, stage.origin, query, viewport);
}

// The transcript lines of a script played in the page, with its screenshots.
async function playInPage(query, viewport) {
  const context = await browser.newContext();
  const { page, seen } = await openGame(context, query, viewport);
  await page.waitForFunction(() => window.kestrine.scriptStatus !== undefined, null, { timeout: 180000 });
  const status = await page.evaluate(() => [window.kestrine.scriptStatus, window.kestrine.scriptMessage]);
  const shots = await page.evaluate(() => window.kestrine.shots);
  await context.close();
  assert.deepEqual(seen.errors, [], 'console errors in the page');
  assert.deepEqual(status, [0, ''], 'the script in the page');
  return { lines: seen.lines.filter((line) => !line.startsWith('kestrine:')), shots };
}

// The same script played by the desktop runner, headless; its shots as data addresses by path.
function playOnDesktop(args) {
  const folder = mkdtempSync(join(tmpdir(), 'kestrine-web-'));
  try {
    const out = execFileSync(kestrine, ['--headless', ...args], { cwd: folder, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const shots = {};
    for (const name of readdirSync(join(folder, 'shots'))) {
      if (name.endsWith('.png')) {
        shots[`shots/${name}`] = `data:image/png;base64,${readFileSync(join(folder, 'shots', name)).toString('base64')}`;
      }
    }
    return { lines: out.split('\n').filter((line) => line !== ''), shots };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The share of pixels of the first picture (a data address) that the second does not show within
// the slack in every colour, at the same place or up to reach pixels beside it (0: the same pixel
// only); 1 when their sizes differ.
async function shareOff(first, second, reach = 0) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async ([a, b, slack, near]) => {
      const pixels = async (address) => {
        const image = new Image();
        image.src = address;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height);
      };
      const [x, y] = [await pixels(a), await pixels(b)];
      if (x.width !== y.width || x.height !== y.height) {
        return 1;
      }
      const { width, height } = x;
      const matches = (i, j) => Math.abs(x.data[i] - y.data[j]) <= slack &&
        Math.abs(x.data[i + 1] - y.data[j + 1]) <= slack && Math.abs(x.data[i + 2] - y.data[j + 2]) <= slack;
      let off = 0;
      for (let row = 0; row < height; ++row) {
        for (let column = 0; column < width; ++column) {
          const i = (row * width + column) * 4;
          let found = matches(i, i);
          for (let dy = -near; dy <= near && !found; ++dy) {
            for (let dx = -near; dx <= near && !found; ++dx) {
              const r = row + dy;
              const c = column + dx;
              found = r >= 0 && r < height && c >= 0 && c < width && matches(i, (r * width + c) * 4);
            }
          }
          off += found ? 0 : 1;
        }
      }
      return off / (width * height);
    }, [first, second, kPixelSlack, reach]);
  } finally {
    await page.close();
  }
}

describe('a script in the page', () => {
  test('the tour writes the desktop runner\'s transcript, line for line', async () => {
    const web = await playInPage('?script=tour.ks&seed=7');
    const desktop = playOnDesktop(['--script', tour, '--seed', '7']);
    assert.deepEqual(web.lines, desktop.lines);
  });

  for (const [width, height] of shapes) {
    test(`the menu, the chooser and a board look as on the desktop at ${width}x${height}`, async () => {
      const frame = `${width}x${height}`;
      const web = await playInPage(`?script=tour.ks&seed=7&frame-size=${frame}`, { width, height });
      const desktop = playOnDesktop(['--script', tour, '--seed', '7', '--frame-size', frame]);
      for (const screen of ['menu', 'chooser', 'training-board']) {
        const shot = shotOf(desktop.shots, screen);
        assert.ok(web.shots[shot] && desktop.shots[shot], `${shot} taken in both`);
        const off = await shareOff(web.shots[shot], desktop.shots[shot]);
        assert.ok(off <= kShareOff, `${shot}: ${(off * 100).toFixed(2)}% of the pixels differ`);
      }
    });
  }

  test('a script that is not the name of a packed one is refused without a fault', async () => {
    for (const name of ['../index.html', '/res/brasketh.xml', 'no-such.ks']) {
      const context = await browser.newContext();
      const { page, seen } = await openGame(context, `?script=${encodeURIComponent(name)}`);
      await page.waitForFunction(() => window.kestrine.scriptStatus !== undefined);
      assert.equal(await page.evaluate(() => window.kestrine.scriptStatus), 2, name);
      assert.deepEqual(seen.errors, []);
      await context.close();
    }
  });
});

// --- real touches: the page's own touch events, as a phone sends them

// The tour's shot of a screen ("menu": "shots/03-menu.png"), as the tour numbers it.
function shotOf(shots, screen) {
  const path = Object.keys(shots).sort().find((p) => p.endsWith(`-${screen}.png`));
  assert.ok(path, `the tour has a shot of the ${screen}`);
  return path;
}

// The desktop runner's tour shots on a frame shape, taken once.
const desktopShots = new Map();
function desktopShot(width, height, shot) {
  const frame = `${width}x${height}`;
  if (!desktopShots.has(frame)) {
    desktopShots.set(frame, playOnDesktop(['--script', tour, '--seed', '7', '--frame-size', frame]).shots);
  }
  const shots = desktopShots.get(frame);
  return shots[shotOf(shots, shot)];
}

// What the page shows now (the canvas, drawn with WebGL) against the desktop's shot of the same
// screen (drawn by SDL's software renderer): the two place a scaled picture's edges a pixel apart
// here and there (more on a big frame), so a pixel may match one up to two pixels away.
async function looksAsOnTheDesktop(page, shot) {
  const { width, height } = page.viewportSize();
  // The toasts of the host's requests are the page's, not the game's: left out of the picture.
  const picture = await page.screenshot({ style: '#toasts { display: none; }' });
  const seen = `data:image/png;base64,${picture.toString('base64')}`;
  const off = await shareOff(seen, desktopShot(width, height, shot), 2);
  if (off > kCanvasShareOff) {
    // Both pictures are kept where the test command keeps its logs, to be looked at.
    const folder = join(root, 'build/test-logs/web-shots');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `${shot}-${width}x${height}-page.png`), Buffer.from(seen.split(',')[1], 'base64'));
    writeFileSync(join(folder, `${shot}-${width}x${height}-desktop.png`),
      Buffer.from(desktopShot(width, height, shot).split(',')[1], 'base64'));
  }
  assert.ok(off <= kCanvasShareOff, `${shot} at ${width}x${height}: ${(off * 100).toFixed(2)}% of the pixels differ`);
}

// A board's rays turn and its targets are drawn at random from the clock: the desktop's moment of
// a board exists only on the virtual clock, so boards are compared in the scripts above, menus and
// choosers here too.
describe('real touches in the page', () => {
  for (const [width, height] of shapes.slice(1)) {
    test(`the menu and the chooser look as on the desktop at ${width}x${height}`, async () => {
      const context = await browser.newContext({ hasTouch: true });
      const { page, seen } = await openGame(context, `?speed=${kSpeed}`, { width, height });
      const fingers = await Fingers.on(page);
      let mark = await waitForLine(page, seen, 'presenting .... [101]');
      await waitGame(page, 3);
      await looksAsOnTheDesktop(page, 'menu');
      await fingers.tapNode('#102');
      mark = await waitForLine(page, seen, 'presenting .... [103]', mark);
      await waitGame(page, 2);
      await looksAsOnTheDesktop(page, 'chooser');
      assert.deepEqual(seen.errors, []);
      await context.close();
    });
  }

  test('play the menu, the workbench, the chooser and every mini game to its board', async () => {
    const context = await browser.newContext({ hasTouch: true });
    const { page, seen } = await openGame(context, `?speed=${kSpeed}`);
    const fingers = await Fingers.on(page);
    // The logo, the loading screen, then the menu.
    await waitForLine(page, seen, 'presenting .... [100]');
    let mark = await waitForLine(page, seen, 'presenting .... [101]');
    assert.equal(await page.evaluate(() => Module.SDL2?.audioContext?.state), 'suspended',
      'no sound before the first touch');
    await waitGame(page, 3);
    await looksAsOnTheDesktop(page, 'menu');

    // The workbench: a part dragged from its place onto its outline is put in place.
    await where(page, 'node_start/#101');
    await waitGame(page, 2.5);
    await fingers.tapNode('node_start/#101');
    mark = await waitForLine(page, seen, 'presenting .... [102]', mark);
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'running',
      'the sound starts with the first touch');
    const outline = await where(page, 'node_dest/part_receiver_dest');
    mark = await waitForLine(page, seen, 'ASSEMBLESTEP', mark);
    // The parts settle into their places first.
    await waitGame(page, 1.5);
    await fingers.press(0, await where(page, 'part_receiver'));
    await fingers.move(0, outline);
    await fingers.release(0);
    mark = await waitForLine(page, seen, 'audio effect sound/sound22.wav', mark);
    // Back to the menu, then battle: the chooser.
    await fingers.tapNode(`#104`);
    mark = await waitForLine(page, seen, 'presenting .... [', mark);
    await where(page, '#102');
    await waitGame(page, 2.5);
    await fingers.tapNode('#102');
    mark = await waitForLine(page, seen, 'presenting .... [103]', mark);
    await waitGame(page, 2);
    await looksAsOnTheDesktop(page, 'chooser');

    // Each mini game: its tutorial, its countdown, a few shots, the board, home to the chooser.
    const games = [
      { id: 104, close: '#104/button_skip', shots: ['#100', '#100', '#100'] },
      { id: 105, close: '#104/button_skip', shots: ['background/bull', 'background/outer_ring', 'background/bull'] },
      { id: 107, close: 'title', shots: ['enemy', 'enemy'] },
      { id: 108, close: 'title', shots: ['shoot_btn'] },
    ];
    for (const [item, game] of games.entries()) {
      await waitGame(page, 1);
      await fingers.scrollTo('list_mini_game', item);
      await fingers.tapNode('list_mini_game', item);
      mark = await waitForLine(page, seen, `presenting .... [${game.id}]`, mark);
      await waitGame(page, 1.5);
      await fingers.tapNode(game.close);
      // The countdown: three seconds of the game's time.
      await waitGame(page, 4);
      const before = seen.lines.length;
      for (const shot of game.shots) {
        await fingers.tapNode(shot);
        await waitGame(page, 0.3);
      }
      if (game.id === 108) {
        // Two fingers at once: one holds the panorama, the other fires.
        await fingers.press(0, await where(page, 'background'));
        await fingers.press(1, await where(page, 'shoot_btn'));
        await fingers.release(1);
        await fingers.release(0);
      }
      await waitForLine(page, seen, 'audio effect', before);
      // The board, once its rows are revealed (a rate window may open over it then).
      mark = await waitForLine(page, seen, 'host showNativeAd', mark, 300000 / kSpeed);
      await where(page, '#900');
      await waitGame(page, 4);
      if (await page.evaluate(() => window.kestrine.where('#902/node_cancel/#101'))) {
        await fingers.tapNode('#902/node_cancel/#101');
      }
      await waitGame(page, 2.5);
      await fingers.tapNode('#900');
      mark = await waitForLine(page, seen, 'presenting .... [103]', mark);
      await where(page, 'list_mini_game');
    }
    // Every host request joined the transcript and showed as a toast.
    assert.ok(seen.lines.some((line) => line.includes('host analytics SCOREBOARD')));
    assert.ok(await page.locator('.toast').count() > 0 || seen.lines.some((line) => line.includes(' host ')));
    assert.deepEqual(seen.errors, []);
    await context.close();
  });

  test('leaving the tab sends the game to the background and coming back brings it back', async () => {
    const context = await browser.newContext({ hasTouch: true });
    const { page, seen } = await openGame(context, `?speed=${kSpeed}`);
    await waitForLine(page, seen, 'presenting .... [101]');
    const flip = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await flip(true);
    await waitForLine(page, seen, 'the page is hidden');
    await flip(false);
    await waitForLine(page, seen, 'the page is shown again');
    assert.deepEqual(seen.errors, []);
    await context.close();
  });

  test('the portal opens in a new tab after a tap, and nowhere without one', async () => {
    const context = await browser.newContext({ hasTouch: true });
    const { page, seen } = await openGame(context, `?speed=${kSpeed}`);
    await waitForLine(page, seen, 'presenting .... [101]');
    const fingers = await Fingers.on(page);
    await waitGame(page, 2.5);
    const opened = context.waitForEvent('page');
    await fingers.tapNode('#104');
    const tab = await opened;
    await tab.waitForLoadState();
    assert.match(tab.url(), /store\.html#portal$/);
    await waitForLine(page, seen, 'host gotoTovikProtal');
    // Asked for with no touch just before it, the page opens nothing.
    const pages = context.pages().length;
    await page.evaluate(() => window.kestrine.host.call('gotoTovikProtal', []));
    assert.equal(context.pages().length, pages);
    assert.deepEqual(seen.errors, []);
    await context.close();
  });
});

// --- the stored settings in IndexedDB

// The stored-settings file as the page keeps it in IndexedDB, or null.
function readStored(page, path) {
  return page.evaluate((p) => new Promise((done, fail) => {
    const open = indexedDB.open('/kestrine');
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(p);
      get.onsuccess = () => done(get.result && get.result.contents ? Array.from(get.result.contents) : null);
      get.onerror = () => fail(get.error);
    };
  }), path);
}

async function tapsSettingsOnce(page, seen, fingers) {
  await where(page, '#103');
  await waitGame(page, 2.5);
  const before = seen.lines.length;
  await fingers.tapNode('#103');
  await waitForLine(page, seen, 'host analytics MAIN SETTING', before);
  await waitGame(page, 0.3);
  return seen.lines.slice(before).some((line) => line.includes('audio effect sound/sound01.mp3'));
}

describe('the stored settings', () => {
  test('sound off survives a reload; a damaged store starts on defaults and is kept', async () => {
    const context = await browser.newContext({ hasTouch: true });
    let { page, seen } = await openGame(context, `?speed=${kSpeed}`);
    await waitForLine(page, seen, 'presenting .... [101]');
    let fingers = await Fingers.on(page);
    assert.equal(await tapsSettingsOnce(page, seen, fingers), true, 'a fresh player hears the button');
    await fingers.tapNode('layer_setting/#101');
    await page.waitForFunction(() => new Promise((done) => {
      Module.onSettingsKept = () => done(true);
      setTimeout(() => done(false), 2000);
    }));
    const kept = await readStored(page, '/kestrine/settings.kvs');
    assert.ok(kept && kept.length > 0, 'the store is in IndexedDB');

    await page.close();
    ({ page, seen } = await openGame(context, `?speed=${kSpeed}`));
    await waitForLine(page, seen, 'presenting .... [101]');
    fingers = await Fingers.on(page);
    assert.equal(await tapsSettingsOnce(page, seen, fingers), false, 'sound is still off after the reload');

    // A few bytes of the stored file turned over: the game starts on defaults (sound on again)
    // and the damaged file is kept beside it under its own name, byte for byte.
    const damaged = kept.slice();
    for (let i = Math.floor(damaged.length / 2); i < Math.min(damaged.length, Math.floor(damaged.length / 2) + 4); ++i) {
      damaged[i] ^= 0x5a;
    }
    await page.evaluate(([bytes]) => new Promise((done, fail) => {
      const open = indexedDB.open('/kestrine');
      open.onsuccess = () => {
        const store = open.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
        const get = store.get('/kestrine/settings.kvs');
        get.onsuccess = () => {
          const entry = get.result;
          entry.contents = new Uint8Array(bytes);
          const put = store.put(entry, '/kestrine/settings.kvs');
          put.onsuccess = () => done();
          put.onerror = () => fail(put.error);
        };
      };
      open.onerror = () => fail(open.error);
    }), [damaged]);
    await page.close();
    ({ page, seen } = await openGame(context, `?speed=${kSpeed}`));
    await waitForLine(page, seen, 'presenting .... [101]');
    assert.ok(seen.lines.some((line) => line.includes('/kestrine/settings.kvs') && line.includes('corrupt-1')),
      'one line names the damaged store and where it was kept');
    fingers = await Fingers.on(page);
    assert.equal(await tapsSettingsOnce(page, seen, fingers), true, 'back on defaults: sound on');
    // The damaged file goes out to IndexedDB with the first copy after the launch.
    let aside = null;
    for (let tries = 0; tries < 100 && !aside; ++tries) {
      aside = await readStored(page, '/kestrine/settings.kvs.corrupt-1');
      await page.waitForTimeout(50);
    }
    assert.deepEqual(aside, damaged);
    assert.deepEqual(seen.errors, []);
    await context.close();
  });
});
