// SPDX-License-Identifier: GPL-2.0-or-later
// The page's functions as the wasm imports them; `Module.page` is the page script's object.
#include "host/web/page_link.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(double, page_clock_seconds, (), { return Module.page.clockSeconds(); });
EM_JS(void, page_anchor_clock, (double machine_seconds), {
  Module.page.anchorClock(machine_seconds);
});
// The one import that suspends the wasm: the call returns only once the page's promise settles,
// and the browser runs other events meanwhile. The rest run to their end at once.
EM_ASYNC_JS(int, page_wait, (double seconds), { return await Module.page.wait(seconds); });
EM_JS(void, page_picture_changed, (), { Module.page.pictureChanged(); });
EM_JS(void, page_move_done, (), { Module.page.moveDone(); });
EM_JS(void, page_restart_sound, (), { Module.page.restartSound(); });
// The picture arrives as a plain number, its address in the wasm's memory, from which the script
// reads the pixels.
EM_JS(void, page_present, (const void* rgba, int width, int height, int first_row, int end_row), {
  Module.page.present(rgba, width, height, first_row, end_row);
});
// The test turns whatever the script returns into 1 or 0, so a missing result counts as not taken.
EM_JS(int, page_hand_samples, (const void* samples, int count, double first_sample), {
  return Module.page.handSamples(samples, count, first_sample) ? 1 : 0;
});
// Read straight from the browser, not through Module.page, so anchoring the page's clock does not
// move it.
EM_JS(double, page_now_ms, (), { return performance.now(); });
// clang-format on

}  // namespace

namespace web {

double PageClockSeconds() {
  return page_clock_seconds();
}
void AnchorPageClock(double machine_seconds) {
  page_anchor_clock(machine_seconds);
}
int PageWait(double seconds) {
  // The page's script may call the exported functions before this returns, which is how keys and
  // moves get queued during a wait.
  return page_wait(seconds);
}
void PageMoveDone() {
  page_move_done();
}
void PageRestartSound() {
  page_restart_sound();
}
void PagePictureChanged() {
  page_picture_changed();
}
void PagePresent(const std::uint8_t* rgba, int width, int height, int first_row, int end_row) {
  page_present(rgba, width, height, first_row, end_row);
}
bool PageHandSamples(const std::int16_t* samples, int count, double first_sample) {
  // The session clears its sample buffer right after this call, so the script has to copy the
  // samples before it returns.
  return page_hand_samples(samples, count, first_sample) != 0;
}
double PageNowMs() {
  return page_now_ms();
}

}  // namespace web
