// SPDX-License-Identifier: GPL-2.0-or-later
// Loads parts of the page's script (host/web/page/parts) under node, as the page runs them: whole
// files, one after another in one context, for their classes and functions to be tested alone.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const PARTS = path.resolve(path.dirname(fileURLToPath(import.meta.url)),
                           '../../../../host/web/page/parts');

// `parts`: file names without .js, in the page's order; `names`: what to hand back.
// `globals`: what the browser would have that the parts use.
export function loadParts(parts, names, globals = {}) {
  const context = vm.createContext({ ...globals });
  for (const part of parts) {
    const file = path.join(PARTS, `${part}.js`);
    vm.runInContext(`'use strict';\n${readFileSync(file, 'utf8')}`, context, { filename: file });
  }
  return Object.fromEntries(names.map((name) => [name, vm.runInContext(name, context)]));
}
