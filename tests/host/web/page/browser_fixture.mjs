// SPDX-License-Identifier: GPL-2.0-or-later
// The site served on 127.0.0.1 and one headless browser, shared by the tests of one file:
// started before them (after the file's own preparation) and closed after them.
import { after, before } from 'node:test';

import * as harness from './harness.mjs';

export function siteAndBrowser(config, prepare = () => {}) {
  const shared = { server: null, browser: null };
  before(async () => {
    harness.checkPrerequisites(config);
    await prepare();
    shared.server = await harness.startServer(config);
    shared.browser = await harness.launchBrowser(harness.loadPuppeteer(config), config);
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return shared;
}
