// Driving the game's page in Debian's headless Chromium, shared by the browser tests and the
// figures: the page served on 127.0.0.1, the browser started on it, and a player's fingers on the
// game (real touch events, each finger a touch point of its own) at nodes the page says where.
import { execFileSync, spawn } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.KE_WEB_DIR || join(root, 'build/web');

export function findChromium() {
  if (process.env.KE_CHROMIUM) {
    return process.env.KE_CHROMIUM;
  }
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        execFileSync('test', ['-x', join(dir, name)]);
        return join(dir, name);
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set KE_CHROMIUM)');
}

// serve.py on a free port, and the browser: {origin, browser, stop()}.
export async function startStage() {
  const server = spawn('python3', [join(root, 'tools/web/serve.py'), '--dir', pageDir, '--port', '0'], {
    env: { ...process.env, KE_WEB_QUIET: '1' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const origin = await new Promise((done, fail) => {
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const found = said.match(/http:\/\/127\.0\.0\.1:\d+/);
      if (found) {
        done(found[0]);
      }
    });
    server.on('exit', (code) => fail(new Error(`serve.py ended (${code})`)));
  });
  const browser = await chromium.launch({
    executablePath: findChromium(),
    // Software WebGL; no background traffic to a network this machine may not have.
    args: ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic', '--no-first-run'],
  });
  return {
    origin,
    browser,
    async stop() {
      await browser.close();
      server.kill();
    },
  };
}

// A page of the game with every console line and fault it writes kept.
export async function openGame(context, origin, query = '', viewport = { width: 1024, height: 768 }) {
  const page = await context.newPage();
  await page.setViewportSize(viewport);
  const seen = { lines: [], errors: [] };
  page.on('console', (message) => {
    if (message.type() === 'error') {
      seen.errors.push(message.text());
    } else if (message.type() === 'log') {
      seen.lines.push(message.text());
    }
  });
  page.on('pageerror', (error) => seen.errors.push(`uncaught: ${error.message}`));
  await page.goto(`${origin}/index.html${query}`);
  return { page, seen };
}

// Waits until a transcript line from the from-th on holds text; returns the count of lines up to and
// with it, where the next wait can start.
export async function waitForLine(page, seen, text, from = 0, timeout = 30000) {
  const found = () => seen.lines.findIndex((line, i) => i >= from && line.includes(text));
  const start = Date.now();
  while (found() < 0) {
    if (Date.now() - start > timeout) {
      throw new Error(`no transcript line holds '${text}' (the last: ${seen.lines.slice(-5).join(' | ')})`);
    }
    await page.waitForTimeout(50);
  }
  return found() + 1;
}

// Waits for seconds of the game's own time to pass.
export async function waitGame(page, seconds) {
  const end = (await page.evaluate(() => window.kestrine.time())) + seconds;
  await page.waitForFunction((t) => window.kestrine.time() >= t, end, { timeout: 60000, polling: 20 });
}

export async function where(page, selector, item, timeout = 30000) {
  const start = Date.now();
  for (;;) {
    const at = await page.evaluate(([s, i]) => window.kestrine.where(s, i), [selector, item ?? -1]);
    if (at) {
      return at;
    }
    if (Date.now() - start > timeout) {
      throw new Error(`no visible node '${selector}'${item !== undefined ? ` item ${item}` : ''}`);
    }
    await page.waitForTimeout(50);
  }
}

// Fingers through Chromium's own touch input: each finger is a touch point with its own id.
export class Fingers {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.down = new Map();
  }

  static async on(page) {
    return new Fingers(page, await page.context().newCDPSession(page));
  }

  async send(type) {
    const touchPoints = [...this.down].map(([id, at]) => ({ x: at.x, y: at.y, id }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  async press(id, at) {
    this.down.set(id, at);
    await this.send('touchStart');
  }

  async move(id, to, steps = 6) {
    const from = this.down.get(id);
    for (let i = 1; i <= steps; ++i) {
      this.down.set(id, { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
      await this.send('touchMove');
      await this.page.waitForTimeout(16);
    }
  }

  async release(id) {
    this.down.delete(id);
    await this.send('touchEnd');
  }

  async tap(at) {
    await this.press(0, at);
    await this.page.waitForTimeout(40);
    await this.release(0);
  }

  async tapNode(selector, item) {
    await this.tap(await where(this.page, selector, item));
  }

  // Scrolls a list with the finger until its item is in view.
  async scrollTo(list, item) {
    for (let tries = 0; tries < 4; ++tries) {
      const at = await where(this.page, list, item);
      if (!at.hidden) {
        return;
      }
      const centre = await where(this.page, list);
      const reach = Math.max(-300, Math.min(300, centre.x - at.x));
      await this.press(0, centre);
      await this.move(0, { x: centre.x + reach, y: centre.y }, 12);
      await this.release(0);
      await this.page.waitForTimeout(600);
    }
    throw new Error(`item ${item} of ${list} never came into view`);
  }
}
