// SPDX-License-Identifier: GPL-2.0-or-later
// The user's own NFO, picked with the file picker or dropped onto the page.

// A larger file is no NFO; reading it whole would only exhaust the page's memory.
const MAX_NFO_BYTES = 16 * 1024 * 1024;

function connectNfoInput({ view, runs }) {
  async function takeFile(file) {
    if (!file) return;
    if (file.size > MAX_NFO_BYTES) {
      view.say(`${file.name} is ${file.size} bytes, more than an NFO can be (${MAX_NFO_BYTES} at most).`);
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      view.say(`${file.name || 'The file'} could not be read${error && error.message ? `: ${error.message}` : ''}.`);
      return;
    }
    await runs.takeNfo(file.name, bytes);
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
    const files = event.dataTransfer && event.dataTransfer.files;
    if (!files || files.length === 0) {
      view.say('Only a file can be dropped here, to be shown as VORNASK.NFO.');
      return;
    }
    if (files.length > 1) view.say(`${files.length} files were dropped; the first is taken.`);
    takeFile(files[0]);
  });
}
