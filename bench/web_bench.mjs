// SPDX-License-Identifier: GPL-2.0-or-later
// The web page's performance in headless Chromium, for bench/run_all: the whole program in fast
// mode against real time, the page's own work while paced (from the browser's trace), the click
// to the first frame on the canvas, and the size of the .wasm and .js gzipped.
// usage: node bench/web_bench.mjs --keys AT:KEY,... [--runs N] [--paced-seconds S]
// (VORNASK_WEB_OUT names the site's build folder, as for the tests). Prints one JSON object.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';

import * as harness from '../tests/web/harness.mjs';

const { values: options } = parseArgs({ options: {
  keys: { type: 'string' },
  runs: { type: 'string', default: '5' },
  'paced-seconds': { type: 'string', default: '0' },  // 0: the whole program with its keys
} });
const config = harness.settings();
const runs = Number(options.runs);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Wall time from the click to the exit, and the machine time the run took.
async function fastRun(browser, url) {
  const page = await harness.openPage(browser, `${url}?fast&keys=${options.keys}`);
  const started = await page.evaluate(() => performance.now());
  await harness.startRun(page);
  await harness.waitForExit(page, 600000);
  const [ended, machine] = await page.evaluate(() => [performance.now(),
                                                      window.vornask.machineTime()]);
  await page.close();
  return machine / ((ended - started) / 1000);
}

// The click's time and the first drawing on any canvas after it, seen by wrappers installed
// before the page's own script runs: the page has no switch for it, as the window has none.
function firstDrawProbe() {
  window.vornaskProbe = { click: null, draw: null };
  addEventListener('click', (event) => {
    if (window.vornaskProbe.click === null) window.vornaskProbe.click = event.timeStamp;
  }, true);
  const mark = () => {
    const probe = window.vornaskProbe;
    if (probe.click !== null && probe.draw === null) probe.draw = performance.now();
  };
  const wrap = (prototype, names) => {
    if (!prototype) return;
    for (const name of names) {
      const original = prototype[name];
      if (typeof original !== 'function') continue;
      prototype[name] = function (...args) {
        mark();
        return original.apply(this, args);
      };
    }
  };
  wrap(window.CanvasRenderingContext2D?.prototype, ['putImageData', 'drawImage']);
  wrap(window.ImageBitmapRenderingContext?.prototype, ['transferFromImageBitmap']);
  for (const gl of [window.WebGLRenderingContext, window.WebGL2RenderingContext])
    wrap(gl?.prototype, ['texImage2D', 'texSubImage2D']);
}

async function firstFrameMs(browser, url) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(firstDrawProbe);
  await page.goto(url, { waitUntil: 'load' });
  await harness.startRun(page);
  await page.waitForFunction(() => window.vornaskProbe.draw !== null, { timeout: 10000 });
  const { click, draw } = await page.evaluate(() => window.vornaskProbe);
  await page.close();
  return draw - click;
}

// The page's own work while paced, from the browser's trace: the tasks of the threads that run
// its code (its main thread, its audio worklet, any workers) against the wall time traced; the
// compositor's tasks for the same page beside it.
const PAGE_THREADS = /^CrRendererMain$|AudioWorklet|Worker/;

async function pacedShare(browser, url) {
  const seconds = Number(options['paced-seconds']);
  const query = seconds > 0 ? `stop=${seconds}` : `keys=${options.keys}`;
  const page = await harness.openPage(browser, `${url}?${query}`);
  await page.tracing.start({ categories: ['toplevel', 'disabled-by-default-devtools.timeline',
                                          '__metadata'] });
  await harness.startRun(page);
  if (seconds > 0) await harness.waitForStop(page, seconds, (seconds + 30) * 1000);
  else await harness.waitForExit(page, 600000);
  const samples = await page.evaluate(() => window.vornask.samplesPlayed);
  const events = JSON.parse(Buffer.from(await page.tracing.stop()).toString()).traceEvents;
  await page.close();
  const started = events.find((event) => event.name === 'TracingStartedInBrowser');
  const renderer = started.args.data.frames.find((entry) => entry.isOutermostMainFrame).processId;
  const threadNames = new Map();
  for (const event of events) {
    if (event.ph === 'M' && event.name === 'thread_name' && event.pid === renderer)
      threadNames.set(event.tid, event.args.name);
  }
  let first = Infinity;
  let last = -Infinity;
  const busy = { page: 0, compositor: 0 };
  for (const event of events) {
    if (event.ts > 0) {
      first = Math.min(first, event.ts);
      last = Math.max(last, event.ts + (event.dur || 0));
    }
    if (event.pid !== renderer || event.ph !== 'X' || event.name !== 'ThreadControllerImpl::RunTask')
      continue;
    const thread = threadNames.get(event.tid) || '';
    if (PAGE_THREADS.test(thread)) busy.page += event.dur;
    else if (thread === 'Compositor') busy.compositor += event.dur;
  }
  const wall = last - first;
  return { share: busy.page / wall, compositor: busy.compositor / wall, wall: wall / 1e6, samples };
}

function gzipSizes() {
  const sizes = { wasm: 0, js: 0 };
  for (const name of readdirSync(config.site)) {
    const kind = path.extname(name).slice(1);
    if (kind in sizes)
      sizes[kind] += gzipSync(readFileSync(path.join(config.site, name)), { level: 9 }).length;
  }
  return sizes;
}

const server = await harness.startServer(config);
const browser = await harness.launchBrowser(harness.loadPuppeteer(config), config);
try {
  const speeds = [];
  for (let run = 0; run < runs; ++run) speeds.push(await fastRun(browser, server.url));
  const firsts = [];
  for (let run = 0; run < runs; ++run) firsts.push(await firstFrameMs(browser, server.url));
  const paced = await pacedShare(browser, server.url);
  console.log(JSON.stringify({ fast_times_real_time: median(speeds), first_frame_ms: median(firsts),
                               paced_share: paced.share, paced_compositor_share: paced.compositor,
                               paced_wall_s: paced.wall,
                               paced_samples: paced.samples, gzip_bytes: gzipSizes() }));
} finally {
  await browser.close();
  server.close();
}
