// SPDX-License-Identifier: GPL-2.0-or-later
// Prepended to the test executables built for WebAssembly: their C library sees a fixed
// environment of its own, so TMPDIR is handed over from node's, for their scratch folders.
Module.preRun = Module.preRun || [];
Module.preRun.push(() => {
  if (process.env.TMPDIR) ENV.TMPDIR = process.env.TMPDIR;
});
