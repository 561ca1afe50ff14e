// SPDX-License-Identifier: GPL-2.0-or-later
// The user's own NFO, picked with the file picker or dropped onto the page.

// A larger file is no NFO; reading it whole would only exhaust the page's memory.
const MAX_NFO_BYTES = 16 * 1024 * 1024;

// An error's own words, without the full stop that the page's sentence adds.
const reasonOf = (error) => String((error && error.message) || error || '').replace(/[.\s]+$/, '');

function connectNfoInput({ view, runs }) {
  // `note`: said after the file's name once it is shown.
  async function takeFile(file, note = '') {
    if (!file) return;
    if (file.size > MAX_NFO_BYTES) {
      view.say(`${file.name} is ${file.size} bytes, more than an NFO can be (${MAX_NFO_BYTES} at most).`);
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
    view.say(`Showing your ${file.name} as VORNASK.NFO${note}.`);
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
