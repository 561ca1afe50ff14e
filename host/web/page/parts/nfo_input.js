// SPDX-License-Identifier: GPL-2.0-or-later
// The user's own NFO, picked with the file picker or dropped onto the page. Any file is shown, as
// a DOS viewer would show it; one that is empty or does not look like text gets a line saying so.

// A larger file is no NFO; reading it whole would only exhaust the page's memory.
const MAX_NFO_BYTES = 16 * 1024 * 1024;

// A size as people read it: bytes below a KB, then KB and MB of 1024.
function sizeInWords(bytes) {
  if (bytes < 1024) return `${bytes} byte${bytes === 1 ? '' : 's'}`;
  const [amount, unit] = bytes < 1024 * 1024 ? [bytes / 1024, 'KB'] : [bytes / 1024 / 1024, 'MB'];
  return `${amount < 10 ? amount.toFixed(1).replace(/\.0$/, '') : Math.round(amount)} ${unit}`;
}

// Text in DOS's character set has no control characters but the line ends, tabs, form feeds, the
// end-of-file mark and the escape of ANSI art; a program or an image has many.
function looksLikeText(bytes) {
  const sample = bytes.subarray(0, 4096);
  let control = 0;
  for (const byte of sample) {
    if (byte < 0x20 && ![0x09, 0x0a, 0x0c, 0x0d, 0x1a, 0x1b].includes(byte)) ++control;
  }
  return control * 20 <= sample.length;  // up to 5 %, for the odd stray one
}

// The line said about a file's contents, after its name; empty for a plain NFO.
function contentsNote(bytes) {
  if (bytes.length === 0) return ': it is empty, so the NFO screen scrolls by blank';
  if (!looksLikeText(bytes))
    return ': it does not look like text; it is shown as its bytes are, as DOS would show it';
  return '';
}

// An error's own words, without the full stop that the page's sentence adds.
const reasonOf = (error) => String((error && error.message) || error || '').replace(/[.\s]+$/, '');

function connectNfoInput({ view, runs }) {
  // `note`: said after the file's name once it is shown.
  async function takeFile(file, note = '') {
    if (!file) return;
    if (file.size > MAX_NFO_BYTES) {
      view.say(`${file.name} is ${sizeInWords(file.size)}, more than an NFO can be ` +
               `(${sizeInWords(MAX_NFO_BYTES)} at most).`);
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      const reason = reasonOf(error);
      view.say(`${file.name || 'The file'} could not be read${reason ? `: ${reason}` : ''}.`);
      return;
    }
    view.say(`Showing your ${file.name} as VORNASK.NFO${contentsNote(bytes)}${note}.`);
    await runs.takeNfo({ name: file.name, bytes });
  }

  view.nfoFile.addEventListener('change', () => {
    const file = view.nfoFile.files && view.nfoFile.files[0];
    takeFile(file);
    view.nfoFile.value = '';
  });
  let dragDepth = 0;
  document.addEventListener('dragenter', (event) => {
    event.preventDefault();
    ++dragDepth;
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => {
    if (--dragDepth <= 0) {
      dragDepth = 0;
      document.body.classList.remove('dragging');
    }
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('dragging');
    const transfer = event.dataTransfer;
    const files = transfer && transfer.files;
    if (!files || files.length === 0) {
      view.say('Only a file can be dropped here, to be shown as VORNASK.NFO.');
      return;
    }
    const item = transfer.items && transfer.items[0];
    const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    if (entry && entry.isDirectory) {
      view.say(`${files[0].name} is a folder; only a file can be shown as VORNASK.NFO.`);
      return;
    }
    takeFile(files[0], files.length > 1 ? ` (${files.length} files were dropped; the first is taken)` : '');
  });
}
