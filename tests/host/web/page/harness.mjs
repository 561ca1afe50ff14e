// SPDX-License-Identifier: GPL-2.0-or-later
// What the web page's end-to-end tests and benchmarks share: the site's server, headless
// Chromium, the page's test interface (window.vornask), and the native recorder's frames.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../..');
export const CARD_RATE_HZ = 49716;

// Where things are, from the environment that scripts/web-test sets.
export function settings() {
  const outdir = path.resolve(process.env.VORNASK_WEB_OUT || path.join(ROOT, 'build-web'));
  return {
    outdir,
    site: path.join(outdir, 'site'),
    npm: path.resolve(process.env.VORNASK_WEB_NPM || path.join(outdir, 'npm')),
    recorder: process.env.VORNASK_RECORDER ||
        path.join(ROOT, 'build-test/host/record/vornask-record'),
    chromium: process.env.VORNASK_CHROMIUM || '/usr/bin/chromium',
  };
}

// Says what is missing and how to get it, instead of a stack trace from deep inside a test.
// `recorder`: whether the native recorder is needed (the tests compare with its frames).
export function checkPrerequisites(config, { recorder = true } = {}) {
  const missing = [];
  if (!existsSync(path.join(config.site, 'index.html')))
    missing.push(`the site in ${config.site} (./scripts/web-build ${config.outdir} builds it)`);
  if (!existsSync(path.join(config.npm, 'node_modules/puppeteer-core')))
    missing.push(`puppeteer-core in ${config.npm} (VORNASK_WEB_DRIVER=ON ./scripts/web-build ` +
                 `${config.outdir} installs it)`);
  if (recorder && !existsSync(config.recorder))
    missing.push(`the native recorder ${config.recorder} (VORNASK_RECORDER names another)`);
  if (!existsSync(config.chromium)) missing.push(`${config.chromium} (./scripts/setup installs it)`);
  if (missing.length) throw new Error(`web tests: missing ${missing.join('; ')}`);
}

export function loadPuppeteer(config) {
  return createRequire(path.join(config.npm, 'package.json'))('puppeteer-core');
}

// scripts/web-serve on a free port; resolves with its address once it listens.
export function startServer(config) {
  const server = spawn(path.join(ROOT, 'scripts/web-serve'), [config.outdir, '--port', '0'],
                       { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const line = text.split('\n');
      if (line.length > 1) resolve({ url: line[0].trim(), close: () => server.kill() });
    });
    server.on('exit', (status) => reject(new Error(`web-serve ended with status ${status}`)));
  });
}

// Debian's setuid sandbox of Chromium (chromium-sandbox): what Chromium uses where user
// namespaces are refused.
const SANDBOX_HELPER = '/usr/lib/chromium/chrome-sandbox';

// Chromium without a sandbox says so deep in a stack trace; this says in a line what is missing.
function sandboxProblem() {
  let namespaces = true;
  try {
    execFileSync('unshare', ['--user', 'true'], { stdio: 'ignore' });
  } catch {
    namespaces = false;
  }
  const missing = [];
  if (!namespaces) missing.push('user namespaces (refused here: a chroot or a container?)');
  missing.push(existsSync(SANDBOX_HELPER) ? `a working ${SANDBOX_HELPER} (setuid root, on a ` +
                                                'filesystem that allows setuid)'
                                          : 'chromium-sandbox');
  return `Chromium has no usable sandbox: missing ${missing.join(' and ')}; install ` +
         'chromium-sandbox (sudo apt-get install chromium-sandbox; ./scripts/setup does) or ' +
         'run the tests where user namespaces are allowed';
}

// Runtime folders made for browsers, removed with their browser or at the latest on exit.
const runtimeFolders = new Set();
const removeRuntimeFolder = (folder) => {
  rmSync(folder, { recursive: true, force: true });
  runtimeFolders.delete(folder);
};
process.once('exit', () => runtimeFolders.forEach(removeRuntimeFolder));

// Headless Chromium, with a runtime folder of its own when the session has none: its sound
// library would otherwise make one in TMPDIR, and leave it there. `extraArgs`: switches of the
// browser's own (the benchmarks' accelerated canvas).
export async function launchBrowser(puppeteer, config, extraArgs = []) {
  // Chromium refuses its sandbox to root; elsewhere it keeps it.
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const env = { ...process.env };
  let runtime = null;
  if (!env.XDG_RUNTIME_DIR) {
    runtime = mkdtempSync(path.join(tmpdir(), 'vornask-browser-runtime-'));
    runtimeFolders.add(runtime);
    env.XDG_RUNTIME_DIR = runtime;
  }
  const removeRuntime = () => runtime && removeRuntimeFolder(runtime);
  let browser;
  try {
    browser = await puppeteer.launch({ executablePath: config.chromium, headless: true,
                                       args: [...args, ...extraArgs], env });
  } catch (error) {
    removeRuntime();
    if (!String(error.message).includes('No usable sandbox')) throw error;
    const problem = new Error(`web tests: ${sandboxProblem()}`);
    problem.stack = problem.message;  // the line is the whole story
    throw problem;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try {
      await close();
    } finally {
      removeRuntime();
    }
  };
  return browser;
}

// A page whose script errors fail the test that reads `errors`.
export async function openPage(browser, url, { viewport = { width: 1024, height: 800 } } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.on('console', (message) => {
    // The browser asks for a site icon on its own; a site without one is no fault of the page.
    const favicon = (message.location()?.url || '').endsWith('/favicon.ico');
    if (message.type() === 'error' && !favicon) page.errors.push(message.text());
  });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

export const START_BUTTON = '#start';

// Clicks the start button, as a user must before sound may play.
export async function startRun(page) {
  await page.waitForSelector(START_BUTTON, { visible: true, timeout: 10000 });
  await page.click(START_BUTTON);
}

export async function waitUntil(page, condition, { timeout = 60000, what = 'condition' } = {},
                                ...args) {
  try {
    await page.waitForFunction(condition, { timeout, polling: 20 }, ...args);
  } catch (error) {
    throw new Error(`the page did not reach ${what} within ${timeout / 1000} s` +
                    (page.errors.length ? `; page errors: ${page.errors.join(' | ')}` : ''));
  }
}

// Waits until a run started with stop=SECONDS has halted there.
export async function waitForStop(page, seconds, timeout = 60000) {
  await waitUntil(page, (at) => window.vornask && window.vornask.machineTime() >= at - 1e-9,
                  { timeout, what: `machine time ${seconds} s` }, seconds);
}

export async function waitForExit(page, timeout = 60000) {
  await waitUntil(page, () => window.vornask && window.vornask.exitCode !== null,
                  { timeout, what: 'the program\'s exit' });
  return page.evaluate(() => window.vornask.exitCode);
}

// The frame on display, at its own dot size, with its pixels as a Buffer of RGBA bytes.
export async function pageFrame(page) {
  const frame = await page.evaluate(() => {
    const { width, height, rgba } = window.vornask.frame();
    const bytes = new Uint8Array(rgba.buffer, rgba.byteOffset, rgba.byteLength);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return { width, height, base64: btoa(text) };
  });
  return { width: frame.width, height: frame.height, rgba: Buffer.from(frame.base64, 'base64') };
}

// A short fingerprint of a frame, the same in the page and here, so that a page can be polled
// for a frame without moving its pixels each time.
export function frameDigest(frame) {
  let hash = 0x811c9dc5;
  const bytes = frame.rgba;
  for (let i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
  return `${frame.width}x${frame.height}:${hash}`;
}

export async function waitForFrame(page, expected, { timeout = 30000, what = 'the frame' } = {}) {
  const digest = frameDigest(expected);
  await waitUntil(page, (wanted) => {
    if (!window.vornask) return false;
    const frame = window.vornask.frame();
    if (!frame) return false;
    const bytes = new Uint8Array(frame.rgba.buffer, frame.rgba.byteOffset, frame.rgba.byteLength);
    let hash = 0x811c9dc5;
    for (let i = 0; i < bytes.length; ++i) hash = Math.imul(hash ^ bytes[i], 0x01000193) >>> 0;
    return `${frame.width}x${frame.height}:${hash}` === wanted;
  }, { timeout, what }, digest);
}

// The recorder's PNG decoded to RGBA by ImageMagick: the pixels, whatever chunks the file has.
export function decodePng(file) {
  const [width, height] = execFileSync('identify', ['-format', '%w %h', file], { encoding: 'utf8' })
                              .split(' ').map(Number);
  const rgba = execFileSync('convert', [file, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 26 });
  return { width, height, rgba };
}

export function encodePng(frame, file) {
  execFileSync('convert', ['-size', `${frame.width}x${frame.height}`, '-depth', '8', 'rgba:-',
                           file], { input: frame.rgba });
}

// The name of the page's program folder (DOS_FOLDER in host/web/page/parts/runs.js), which the DOS
// prompt on the first screen shows: the recorder's folder takes the same name.
export const PROGRAM_FOLDER = 'VORNASK';

// Runs the native recorder and returns its shots by label (`moments` as --shot takes them).
// `nfo`: the bytes of the program folder's VORNASK.NFO, or null for a folder without one;
// `exitCode`: the program's, for a run that ends otherwise than with 0.
export function recordShots(config, { keys, moments, nfo, exitCode = 0 }) {
  const work = mkdtempSync(path.join(tmpdir(), 'vornask-web-native-'));
  const folder = path.join(work, PROGRAM_FOLDER);
  mkdirSync(folder);
  if (nfo !== null) writeFileSync(path.join(folder, 'VORNASK.NFO'), nfo);
  const args = ['--dir', folder, '--out', work, '--shot', moments.join(',')];
  if (keys) args.push('--keys', keys);
  // A run that is not waited out to its end stops just after its last shot.
  if (!moments.includes('end')) args.push('--until', String(Math.max(...moments) + 0.5));
  try {
    try {
      execFileSync(config.recorder, args, { stdio: 'ignore' });
    } catch (error) {
      // The recorder exits with the program's exit code; a run stopped by --until is 124.
      if (error.status !== 124 && error.status !== exitCode) throw error;
    }
    return new Map(moments.map((at) => [String(at), decodePng(path.join(work, `shot-${at}.png`))]));
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Describes how two frames differ, and keeps both as PNG files for a look; null when they match.
export function frameDifference(actual, expected, name, config) {
  if (actual.width === expected.width && actual.height === expected.height &&
      actual.rgba.equals(expected.rgba))
    return null;
  const folder = path.join(config.outdir, 'test-failures');
  mkdirSync(folder, { recursive: true });
  encodePng(actual, path.join(folder, `${name}-page.png`));
  encodePng(expected, path.join(folder, `${name}-native.png`));
  let text = `page ${actual.width}x${actual.height}, native ${expected.width}x${expected.height}`;
  if (actual.width === expected.width && actual.height === expected.height) {
    let count = 0;
    let first = -1;
    for (let i = 0; i < actual.rgba.length; i += 4) {
      if (actual.rgba.readUInt32LE(i) !== expected.rgba.readUInt32LE(i)) {
        if (first < 0) first = i / 4;
        ++count;
      }
    }
    text += `: ${count} pixels differ, the first at x ${first % actual.width}, ` +
            `y ${Math.floor(first / actual.width)}`;
  }
  return `${text} (both in ${folder}/${name}-*.png)`;
}
