// SPDX-License-Identifier: GPL-2.0-or-later
// The page's version and where its source is: the package beside the site, and the repository
// when the build knew its address.

function showVersion(view) {
  const link = (href, text) => {
    const anchor = document.createElement('a');
    anchor.href = href;
    anchor.textContent = text;
    return anchor;
  };
  const line = view.version;
  line.append(`VORNASK ${PAGE_VERSION}. Its source: `, link(PAGE_SOURCE_PACKAGE, PAGE_SOURCE_PACKAGE));
  if (PAGE_SOURCE_URL) line.append(', and its repository, ', link(PAGE_SOURCE_URL, PAGE_SOURCE_URL));
  line.append('.');
}
