// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound queue, which plays at each moment of the audio clock the sample of machine
// time less the lag.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { loadParts } from './page_parts.mjs';

const { SampleQueue } = loadParts(['sample_queue'], ['SampleQueue']);

const RATE = 49716;
const ramp = (first, count, base) =>
  ({ first, samples: Float32Array.from({ length: count }, (_, i) => base + i) });

function playing(outputRate, lagSeconds, ...chunks) {
  const queue = new SampleQueue(RATE, outputRate, lagSeconds);
  queue.take({ anchor: { machine: 0, source: 0 }, paused: false });
  for (const chunk of chunks) queue.take(chunk);
  return queue;
}

test('at the card rate: the samples of machine time less the lag, silence in gaps', () => {
  const queue = playing(RATE, 10 / RATE, ramp(0, 100, 0), ramp(150, 100, 1000));
  const output = new Float32Array(128);
  queue.render(output, 100 / RATE);  // machine sample 90 plays now
  assert.deepEqual([...output.subarray(0, 12)], [90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 0, 0]);
  assert.deepEqual([...output.subarray(58, 63)], [0, 0, 1000, 1001, 1002]);
  assert.equal(output[127], 1067);
  // Later: the first chunk is passed over, and past the last one there is silence.
  queue.render(output, 300 / RATE);
  assert.deepEqual([...output.subarray(0, 3)], [0, 0, 0]);
  assert.equal(queue.chunks.length, 0);
});

test('a late chunk is passed over, not played behind the clock', () => {
  const queue = playing(RATE, 0, ramp(0, 64, 0));
  const output = new Float32Array(64);
  queue.render(output, 1000 / RATE);
  queue.take(ramp(64, 64, 64));  // arrives after its time
  queue.render(output, 1064 / RATE);
  assert.ok(output.every((value) => value === 0));
});

test('paused, and before the clock is anchored, it is silent', () => {
  const output = new Float32Array(16).fill(5);
  const unanchored = new SampleQueue(RATE, RATE, 0);
  unanchored.take({ ...ramp(0, 100, 1), paused: false });
  unanchored.render(output, 0);
  assert.ok(output.every((value) => value === 0));
  const queue = playing(RATE, 0, ramp(0, 100, 1));
  queue.take({ paused: true });
  output.fill(5);
  queue.render(output, 10 / RATE);
  assert.ok(output.every((value) => value === 0));
});

test('at another output rate: each sample between the two around it', () => {
  const queue = playing(48000, 0, ramp(0, 1000, 0));
  const output = new Float32Array(4);
  queue.render(output, 0.001);
  const step = RATE / 48000;
  output.forEach((value, i) => assert.ok(Math.abs(value - (0.001 * RATE + i * step)) < 1e-3));
});
