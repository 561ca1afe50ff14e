// SPDX-License-Identifier: GPL-2.0-or-later
// The page's query parameters: keys=AT:KEY,... (a key script as the recorder takes it),
// stop=SECONDS and at=SECONDS (the moment the run opens at, paused; the machine checks these
// three when the run starts), fast (unpaced and silent) and nfo=none (no NFO in the program's
// folder).

// `error` says what is wrong with the query, for the page to show instead of starting.
function readOptions(search) {
  const query = new URLSearchParams(search);
  const options = { keys: query.get('keys') || '', stop: query.get('stop'), at: query.get('at'),
                    fast: query.has('fast'), nfo: query.get('nfo') !== 'none', error: null };
  const nfo = query.get('nfo');
  if (nfo !== null && nfo !== 'none') options.error = `nfo=${nfo}: only nfo=none is known`;
  return options;
}
