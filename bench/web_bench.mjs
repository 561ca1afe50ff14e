// SPDX-License-Identifier: GPL-2.0-or-later
// The web page's performance in headless Chromium, for bench/run_all: the whole program in fast
// mode against real time, the page's own work while paced (from the browser's trace), the click
// to the first frame on the canvas, the size of the .wasm and .js gzipped, and the cost of the
// whole browser (every process) paced in the intro and in the NFO against a floor page of the
// same canvas, on a phone, a desktop and a 4K screen and on a desktop with an accelerated canvas,
// and against DOSBox compiled to WebAssembly, with the pictures the page showed against the
// frames the machine made; and moving through a run: a seek to a moment already played and a
// cold seek over the whole program, each from the request to the frame on the canvas, the
// checkpoints' memory after the whole program and after ten minutes, and the pictures rewind
// shows a second.
// usage: node bench/web_bench.mjs --keys AT:KEY,... [--runs N] [--paced-seconds S]
//          [--cost-rounds N] [--cost-seconds S] [--plasma PLASMA.COM] [--bench-npm DIR]
//          [--compare NAME=OUTDIR[:latency],...] [--cost-only | --seek-only] [--screens NAME,...]
// --compare measures other builds of the page in the same rounds (OUTDIR "." is this one, with
// the sound opened with the latencyHint given).
// (VORNASK_WEB_OUT names the site's build folder, as for the tests). Prints one JSON object.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { gzipSync } from 'node:zlib';

import * as harness from '../tests/host/web/page/harness.mjs';

const { values: options } = parseArgs({ options: {
  keys: { type: 'string' },
  runs: { type: 'string', default: '5' },
  'paced-seconds': { type: 'string', default: '0' },  // 0: the whole program with its keys
  'cost-rounds': { type: 'string', default: '3' },
  'cost-seconds': { type: 'string', default: '10' },
  plasma: { type: 'string' },       // PLASMA.COM for the DOSBox yardstick
  'bench-npm': { type: 'string' },  // where bench/web/package.json's packages are installed
  compare: { type: 'string', default: '' },
  'cost-only': { type: 'boolean', default: false },
  'seek-only': { type: 'boolean', default: false },
  screens: { type: 'string', default: 'phone,desktop,4k,desktop-accelerated' },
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

// --- Moving through a run ----------------------------------------------------------------------

// The end of the whole program with its keys: the last key's moment and a little more, which
// the program has not yet exited by.
function programLength() {
  const times = options.keys.split(',').map((key) => Number(key.split(':')[0]));
  return Math.max(...times) + 0.3;
}

// Milliseconds from the request to the frame on the canvas, for each moment of `moments`.
async function seekTimes(page, moments) {
  return page.evaluate(async (list) => {
    const times = [];
    for (const at of list) {
      const started = performance.now();
      await window.vornask.seek(at);
      times.push(performance.now() - started);
    }
    return times;
  }, moments);
}

async function seekFigures(browser, url) {
  const length = programLength();
  // Opened at the start, paused, in the fast mode: the cold seek runs the whole program.
  const page = await harness.openPage(browser, `${url}?fast&keys=${options.keys}&at=0.1`);
  await harness.startRun(page);
  await harness.waitUntil(page, () => window.vornask.state === 'paused' &&
                                      !window.vornask.seekBar.moving, { what: 'the pause at 0.1 s' });
  const [cold] = await seekTimes(page, [length]);
  const wholeBytes = await page.evaluate(() => window.vornask.checkpointBytes);
  // Played moments in an order that jumps about, the same each time.
  const played = [];
  for (let i = 0; i < 40; ++i) played.push(((i * 0.618034) % 1) * length);
  const times = await seekTimes(page, played);
  await page.close();

  // Ten minutes of machine time: the greetings wait for their key.
  const long = await harness.openPage(browser, `${url}?fast&keys=${options.keys.split(',')[0]}&at=0.1`);
  await harness.startRun(long);
  await harness.waitUntil(long, () => window.vornask.state === 'paused' &&
                                      !window.vornask.seekBar.moving, { what: 'the pause at 0.1 s' });
  await seekTimes(long, [600]);
  const longBytes = await long.evaluate(() => window.vornask.checkpointBytes);
  await long.close();

  // Rewind held in a paced run, from 20 s on: the pictures shown a second.
  const paced = await harness.openPage(browser, `${url}?keys=${options.keys}&at=20`);
  await harness.startRun(paced);
  await harness.waitUntil(paced, () => window.vornask.state === 'paused' &&
                                       !window.vornask.seekBar.moving, { what: 'the pause at 20 s' });
  await paced.click('#pause');
  const box = await (await paced.$('#rewind')).boundingBox();
  await paced.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await paced.mouse.down();
  await new Promise((resolve) => setTimeout(resolve, 500));
  const before = await paced.evaluate(() => [performance.now(), window.vornask.picturesShown,
                                             window.vornask.machineTime()]);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const after = await paced.evaluate(() => [performance.now(), window.vornask.picturesShown,
                                            window.vornask.machineTime()]);
  await paced.mouse.up();
  await paced.close();
  const rewindSeconds = (after[0] - before[0]) / 1000;
  return { seek_played_ms_max: Math.max(...times), seek_played_ms_median: median(times),
           seek_cold_ms: cold, seek_cold_seconds: length,
           checkpoint_bytes_whole: wholeBytes, checkpoint_bytes_ten_minutes: longBytes,
           rewind_pictures_per_second: (after[1] - before[1]) / rewindSeconds,
           rewind_speed: (before[2] - after[2]) / rewindSeconds };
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

// --- The whole browser's cost, paced ---------------------------------------------------------
// Every process of the browser counts (its renderer, GPU, audio and network services, the browser
// itself): CPU time from the scheduler's own count of each thread, over a stretch of wall time in
// which nothing polls the page. Each measurement has a browser of its own, so that nothing of one
// page weighs on another.
const COST_SECONDS = Number(options['cost-seconds']);

function processTree(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch (error) { /* gone meanwhile */ }
  }
  const tree = [];
  const pending = [root];
  while (pending.length) {
    const pid = pending.pop();
    tree.push(pid);
    pending.push(...(children.get(pid) || []));
  }
  return tree;
}

function cpuNanoseconds(pid) {
  let total = 0;
  try {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      try {
        total += Number(readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
      } catch (error) { /* a thread that ended just now */ }
    }
  } catch (error) { /* the process ended */ }
  return total;
}

function browserCpu(root) {
  const perProcess = new Map();
  for (const pid of processTree(root)) perProcess.set(pid, cpuNanoseconds(pid));
  return perProcess;
}

// Where visitors are: the browser's window and its pixel ratio, and the switches that give the
// canvas the GPU's rasterisation (what a browser with a GPU uses; here on its software GL).
const SCREENS = {
  phone: { viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
                       hasTouch: true } },
  desktop: { viewport: { width: 1366, height: 768 } },
  '4k': { viewport: { width: 3840, height: 2160 } },
  'desktop-accelerated': { viewport: { width: 1366, height: 768 },
                           args: ['--enable-gpu-rasterization', '--use-gl=angle'] },
};

// A page of the benchmark's own, or the site's page; `ready` waits for its steady state without
// polling during the measurement, `counters` reads what it counted.
async function measureCost(puppeteer, url, { ready, counters, latency, screen }) {
  const browser = await harness.launchBrowser(puppeteer, config, screen.args);
  try {
    const page = await browser.newPage();
    await page.setViewport(screen.viewport);
    page.errors = [];
    page.on('pageerror', (error) => page.errors.push(String(error)));
    if (latency) {
      await page.evaluateOnNewDocument((hint) => {
        const Original = window.AudioContext;
        window.AudioContext = class extends Original {
          constructor(settings = {}) { super({ ...settings, latencyHint: hint }); }
        };
      }, latency);
    }
    await page.evaluateOnNewDocument(() => {
      window.benchRefreshes = 0;
      const count = () => { ++window.benchRefreshes; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    await page.goto(url, { waitUntil: 'load' });
    await harness.startRun(page);
    await ready(page);
    const root = browser.process().pid;
    const before = browserCpu(root);
    const countedBefore = await page.evaluate(counters);
    const started = process.hrtime.bigint();
    await new Promise((resolve) => setTimeout(resolve, COST_SECONDS * 1000));
    const after = browserCpu(root);
    const wall = Number(process.hrtime.bigint() - started) / 1e9;
    const countedAfter = await page.evaluate(counters);
    let busy = 0;
    for (const [pid, ns] of after) busy += ns - (before.get(pid) || 0);
    const rates = {};
    for (const key of Object.keys(countedAfter))
      rates[key] = (countedAfter[key] - countedBefore[key]) / wall;
    if (page.errors.length) throw new Error(`${url}: ${page.errors.join(' | ')}`);
    return { share: busy / 1e9 / wall, rates, canvas: countedAfter.canvas, box: countedAfter.box };
  } finally {
    await browser.close();
  }
}

const pageCounters = () => ({
  refreshes: window.benchRefreshes,
  shown: window.vornask.picturesShown ?? 0,
  made: window.vornask.framesMade ?? 0,
  machine: window.vornask.machineTime(),
  canvas: [document.querySelector('canvas').width, document.querySelector('canvas').height],
  box: [document.querySelector('canvas').clientWidth, document.querySelector('canvas').clientHeight],
});
const untilMachineTime = (seconds) => (page) => page.waitForFunction(
  (at) => window.vornask.machineTime() >= at, { timeout: 60000, polling: 100 }, seconds);
// The intro from 4 s on (its plasma and music run); the NFO's scroll from 12 s on, the intro ended
// by a key at 10 s.
const PAGE_SCENES = {
  intro: { query: '', ready: untilMachineTime(4) },
  nfo: { query: '?keys=10:space', ready: untilMachineTime(12) },
};

// The benchmark's own pages, served with the emulators package and the plasma.
function startBenchServer() {
  const benchDir = path.join(harness.ROOT, 'bench/web');
  const emulatorsDir = options['bench-npm'] &&
      path.join(options['bench-npm'], 'node_modules/emulators/dist');
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    let file = null;
    if (/^\/[\w.]+$/.test(name)) file = path.join(benchDir, name);
    if (name === '/PLASMA.COM') file = options.plasma;
    if (emulatorsDir && /^\/emulators\/[\w.-]+$/.test(name))
      file = path.join(emulatorsDir, name.slice('/emulators/'.length));
    if (!file || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] ||
                                                'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })));
}

const hasYardstick = () => options.plasma && existsSync(options.plasma) && options['bench-npm'] &&
    existsSync(path.join(options['bench-npm'], 'node_modules/emulators/dist/wdosbox.wasm'));

// Rounds in turn of every page, medians per page; the ratios from those medians. Each screen has
// its floor, whose canvas takes the page's size in device and CSS pixels; DOSBox is measured on
// the desktop alone.
async function costs(puppeteer, sites, benchUrl) {
  const rounds = Number(options['cost-rounds']);
  const screens = options.screens.split(',').filter(Boolean);
  const measured = {};
  const add = (name, value) => (measured[name] ||= []).push(value);
  for (let round = 0; round < rounds; ++round) {
    for (const screenName of screens) {
      const screen = SCREENS[screenName];
      if (!screen) throw new Error(`--screens: no screen ${screenName}`);
      let canvas = [1024, 768];
      let box = [1024, 768];
      for (const site of sites) {
        for (const [scene, { query, ready }] of Object.entries(PAGE_SCENES)) {
          const result = await measureCost(puppeteer, site.url + query,
                                           { ready, counters: pageCounters, latency: site.latency,
                                             screen });
          ({ canvas, box } = result);
          add(`${screenName}/${site.name}:${scene}`, result);
        }
      }
      add(`${screenName}/floor`, await measureCost(
        puppeteer, `${benchUrl}floor.html?width=${canvas[0]}&height=${canvas[1]}` +
                   `&css-width=${box[0]}&css-height=${box[1]}&latency=playback`,
        { ready: (page) => page.waitForFunction(() => window.floor.state === 'running'),
          counters: () => ({ refreshes: window.benchRefreshes, samples: window.floor.samples }),
          screen }));
    }
    if (hasYardstick()) {
      add('dosbox', await measureCost(puppeteer, `${benchUrl}dosbox.html?latency=playback`, {
        ready: async (page) => {
          await page.waitForFunction(() => window.yardstick.state !== 'ready' &&
                                           (window.yardstick.frames > 0 || window.yardstick.error),
                                     { timeout: 60000, polling: 100 });
          const error = await page.evaluate(() => window.yardstick.error);
          if (error) throw new Error(`the DOSBox yardstick failed: ${error}`);
          await new Promise((resolve) => setTimeout(resolve, 2000));
        },
        counters: () => ({ refreshes: window.benchRefreshes, frames: window.yardstick.frames }),
        screen: SCREENS.desktop }));
    }
  }
  const summary = {};
  for (const [name, results] of Object.entries(measured)) {
    summary[name] = { share: median(results.map((r) => r.share)) };
    for (const key of Object.keys(results[0].rates))
      summary[name][key] = median(results.map((r) => r.rates[key]));
    if (results[0].canvas) Object.assign(summary[name], { canvas: results[0].canvas, box: results[0].box });
  }
  return summary;
}

const puppeteer = harness.loadPuppeteer(config);
const server = await harness.startServer(config);
const benchServer = await startBenchServer();
const compared = [];
for (const entry of options.compare.split(',').filter(Boolean)) {
  const [name, rest] = entry.split('=');
  const [outdir, latency] = rest.split(':');
  const served = outdir === '.' ? server : await harness.startServer({ outdir: path.resolve(outdir) });
  compared.push({ name, url: served.url, latency, served });
}
const browser = await harness.launchBrowser(puppeteer, config);
try {
  const sites = [{ name: 'page', url: server.url }, ...compared];
  if (options['cost-only']) {
    console.log(JSON.stringify({ cost: await costs(puppeteer, sites, benchServer.url),
                                 yardstick: hasYardstick() }));
  } else if (options['seek-only']) {
    console.log(JSON.stringify({ seek: await seekFigures(browser, server.url) }));
  } else {
    await everything(browser, sites);
  }
} finally {
  await browser.close();
  server.close();
  benchServer.close();
  for (const site of compared) if (site.served !== server) site.served.close();
}

async function everything(browser, sites) {
  const speeds = [];
  for (let run = 0; run < runs; ++run) speeds.push(await fastRun(browser, server.url));
  const firsts = [];
  for (let run = 0; run < runs; ++run) firsts.push(await firstFrameMs(browser, server.url));
  const paced = await pacedShare(browser, server.url);
  console.log(JSON.stringify({ fast_times_real_time: median(speeds), first_frame_ms: median(firsts),
                               paced_share: paced.share, paced_compositor_share: paced.compositor,
                               paced_wall_s: paced.wall,
                               paced_samples: paced.samples, gzip_bytes: gzipSizes(),
                               seek: await seekFigures(browser, server.url),
                               cost: await costs(puppeteer, sites, benchServer.url),
                               yardstick: hasYardstick() }));
}
