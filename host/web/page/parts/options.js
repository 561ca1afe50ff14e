// SPDX-License-Identifier: GPL-2.0-or-later
// The page's query parameters: keys=AT:KEY,... (a key script as the recorder takes it),
// stop=SECONDS, fast (unpaced and silent) and nfo=none (no NFO in the program's folder).

// `error` says what is wrong with the query, for the page to show instead of starting.
function readOptions(search) {
  const query = new URLSearchParams(search);
  const options = { keys: query.get('keys') || '', stop: -1, fast: query.has('fast'),
                    nfo: query.get('nfo') !== 'none', error: null };
  if (query.has('stop')) {
    const text = query.get('stop');
    const seconds = /^\d+(\.\d*)?$|^\.\d+$/.test(text) ? Number(text) : NaN;
    if (!Number.isFinite(seconds)) options.error = `stop=${text} is not a number of seconds`;
    else options.stop = seconds;
  }
  const nfo = query.get('nfo');
  if (nfo !== null && nfo !== 'none') options.error = `nfo=${nfo}: only nfo=none is known`;
  return options;
}
