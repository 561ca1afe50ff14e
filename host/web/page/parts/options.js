// SPDX-License-Identifier: GPL-2.0-or-later
// The page's query parameters: keys=AT:KEY,... (a key script as the recorder takes it),
// stop=SECONDS, at=SECONDS (the moment the run opens at, paused: a link to a moment; the three
// checked by the machine once it has loaded), fast (unpaced and silent) and nfo=none (no NFO in
// the program's folder).

// What each parameter takes, checked here; keys=, stop= and at= are the machine's to check.
const QUERY_PARAMETERS = {
  keys: (value) => (value === '' ? 'it takes a key script, such as keys=10:space' : null),
  stop: (value) => (value === '' ? 'it takes a number of seconds, such as stop=12' : null),
  at: (value) => (value === '' ? 'it takes a number of seconds, such as at=12' : null),
  fast: (value) => (value === '' ? null : `fast takes no value (fast, not fast=${value})`),
  nfo: (value) => (value === 'none' ? null : 'only nfo=none is known'),
};

// A problem names its parameter and what is wrong, for the page to say at once; the run then goes
// without that parameter.
function readOptions(search) {
  const query = new URLSearchParams(search);
  const options = { keys: '', stop: null, at: null, fast: false, nfo: true, problems: [] };
  const seen = new Set();
  for (const [name, value] of query) {
    const check = QUERY_PARAMETERS[name];
    const shown = value === '' ? name : `${name}=${value}`;
    if (!check) {
      options.problems.push({ name, text: `${shown}: no such setting ` +
                                          `(${Object.keys(QUERY_PARAMETERS).join(', ')} are)` });
      continue;
    }
    if (seen.has(name)) {
      options.problems.push({ name, text: `${shown}: ${name} is given twice; the first is taken` });
      continue;
    }
    seen.add(name);
    const problem = check(value);
    if (problem) {
      options.problems.push({ name, text: `${shown}: ${problem}` });
      continue;
    }
    if (name === 'keys') options.keys = value;
    else if (name === 'stop') options.stop = value;
    else if (name === 'at') options.at = value;
    else if (name === 'fast') options.fast = true;
    else if (name === 'nfo') options.nfo = false;
  }
  return options;
}

// Drops a parameter that the machine refused, with its problem (`text`) for the page to say.
function refuseOption(options, name, text) {
  if (name === 'keys') options.keys = '';
  else if (name === 'stop') options.stop = null;
  else if (name === 'at') options.at = null;
  options.problems.push({ name, text });
}
