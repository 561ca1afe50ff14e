// SPDX-License-Identifier: GPL-2.0-or-later
// The page's sound queue, which plays at each moment of the audio clock the sample of machine
// time less the lag, and the output that fills its buffers and takes them back.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { loadParts } from './page_parts.mjs';

const { SampleQueue, SoundOutput } =
  loadParts(['sample_queue', 'sound_output'], ['SampleQueue', 'SoundOutput']);

const RATE = 49716;
const ramp = (first, count, base) =>
  ({ first, count, samples: Float32Array.from({ length: count }, (_, i) => base + i) });

function playing(outputRate, lagSeconds, ...chunks) {
  const recycled = [];
  const queue = new SampleQueue(RATE, outputRate, lagSeconds, (samples) => recycled.push(samples));
  queue.take({ anchor: { machine: 0, source: 0 }, paused: false });
  for (const chunk of chunks) queue.take(chunk);
  queue.recycled = recycled;
  return queue;
}

test('at the card rate: the samples of machine time less the lag, silence in gaps', () => {
  const first = ramp(0, 100, 0);
  const queue = playing(RATE, 10 / RATE, first, ramp(150, 100, 1000));
  const output = new Float32Array(128);
  queue.render(output, 100 / RATE);  // machine sample 90 plays now
  assert.deepEqual([...output.subarray(0, 12)], [90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 0, 0]);
  assert.deepEqual([...output.subarray(58, 63)], [0, 0, 1000, 1001, 1002]);
  assert.equal(output[127], 1067);
  // Later: the first chunk is passed over and its buffer goes back; past the last, silence.
  queue.render(output, 300 / RATE);
  assert.deepEqual([...output.subarray(0, 3)], [0, 0, 0]);
  assert.equal(queue.chunks.length, 0);
  assert.equal(queue.recycled[0], first.samples);
  assert.equal(queue.recycled.length, 2);
});

test('a buffer holds more than its count: only the count plays', () => {
  const chunk = { first: 0, count: 3, samples: Float32Array.of(1, 2, 3, 99, 99) };
  const queue = playing(RATE, 0, chunk);
  const output = new Float32Array(5);
  queue.render(output, 0);
  assert.deepEqual([...output], [1, 2, 3, 0, 0]);
});

test('a late chunk is passed over, not played behind the clock', () => {
  const queue = playing(RATE, 0, ramp(0, 64, 0));
  const output = new Float32Array(64);
  queue.render(output, 1000 / RATE);
  queue.take(ramp(64, 64, 64));  // arrives after its time
  queue.render(output, 1064 / RATE);
  assert.ok(output.every((value) => value === 0));
});

test('a new run\'s samples play from its start although the last run\'s were ahead', () => {
  // The last run stopped at sample 100000 with its samples queued; the new one counts from 0.
  const queue = playing(RATE, 0, ramp(100000, 500, 7));
  queue.take({ reset: true });
  queue.take({ anchor: { machine: 0, source: 0 } });
  queue.take(ramp(0, 64, 1));
  const output = new Float32Array(4);
  queue.render(output, 0);
  assert.deepEqual([...output], [1, 2, 3, 4]);
  assert.equal(queue.recycled.length, 1, 'the last run\'s buffer goes back');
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

test('the output fills buffers that come back instead of making new ones', () => {
  const sound = new SoundOutput(RATE, 0);
  const sent = [];
  sound.context = { state: 'running' };
  sound.send = (message) => sent.push(message);
  const heap16 = Int16Array.from({ length: 6000 }, (_, i) => i - 3000);
  // A block longer than a buffer goes in several, numbered on from its first sample.
  assert.ok(sound.hand(heap16, 2 * 100, 3000, 500));
  assert.deepEqual(sent.map(({ first, count }) => [first, count]), [[500, 2048], [2548, 952]]);
  assert.equal(sent[1].samples[0], (100 + 2048 - 3000) / 32768);
  for (const message of sent) sound.reuse(message.samples);
  sound.hand(heap16, 0, 10, 3500);
  assert.ok(sent.slice(0, 2).some((message) => message.samples === sent[2].samples));
  sound.context.state = 'suspended';
  assert.equal(sound.hand(heap16, 0, 10, 3510), false, 'nothing plays them');
});
