// SPDX-License-Identifier: GPL-2.0-or-later
// Parsing of key scripts into the scan codes the keyboard would send.
#include "host/common/key_script.h"

#include <algorithm>
#include <cctype>

#include "host/common/key_table.h"
#include "host/common/pc_keys.h"

namespace host {
namespace {

void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& codes) {
  to.insert(to.end(), codes.begin(), codes.end());
}

// Two forms come out of here: a +NAME or -NAME yields only an action and a usage, with press and
// release left empty, while a tap yields both code lists and keeps the default action. `error` is
// written without a null check, so the caller must pass a real string.
std::optional<ScriptedKey> ParseKey(std::string_view at_text, std::string_view key_text,
                                    std::string* error) {
  std::string reason;
  auto at = ParseMoment(at_text, false, &reason);
  // Only the too-long reason is passed on, recognised by the word "longest" in ParseMoment's text;
  // rewording that message would lose it here.
  if (!at) {
    *error = reason.find("longest") != std::string::npos
                 ? "--keys: " + reason
                 : "'" + std::string(at_text) +
                       "' is not a moment for a key (seconds like 2.5 or a frame like f300)";
    return std::nullopt;
  }
  ScriptedKey scripted;
  scripted.at = *at;
  scripted.name = std::string(key_text);
  std::string name(key_text);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  // A lone "+" or "-" is too short for this form and goes on to the key lookup below.
  if (name.size() > 1 && (name[0] == '+' || name[0] == '-')) {
    const auto usage = UsageNamed(std::string_view(name).substr(1));
    if (!usage) {
      *error = "'" + std::string(key_text) +
               "' is not a key going down or up (+ or - and a key's name: a-z, 0-9, space, "
               "enter, esc, f1-f12, left, lshift, rctrl, capslock, kp0-kp9, kpenter, pause, ...)";
      return std::nullopt;
    }
    if (at->kind != Moment::Kind::kTime) {
      *error = "'" + std::string(at_text) + ":" + std::string(key_text) +
               "': a key goes down or up at a time in seconds, not at a frame";
      return std::nullopt;
    }
    scripted.action = name[0] == '+' ? ScriptedKey::Action::kDown : ScriptedKey::Action::kUp;
    scripted.usage = *usage;
    return scripted;
  }
  // The hyphen spelling is turned into the modifier form so that the loop below splits it;
  // "ctrl-break" has no plus and stays whole.
  if (name == "ctrl-c") name = "ctrl+c";
  std::vector<PcKey> modifiers;
  for (;;) {
    const std::size_t plus = name.find('+');
    // A plus at the very end is the key itself, not a separator: "ctrl++" gives the modifier
    // "ctrl" and then the key "+".
    if (plus == std::string::npos || plus + 1 == name.size()) break;
    const std::string modifier = name.substr(0, plus);
    if (modifier == "shift") {
      modifiers.push_back(kLeftShiftKey);
    } else if (modifier == "ctrl") {
      modifiers.push_back(kLeftCtrlKey);
    } else if (modifier == "alt") {
      modifiers.push_back(kLeftAltKey);
    } else {
      *error = "'" + modifier + "' is not a modifier (shift, ctrl or alt)";
      return std::nullopt;
    }
    name = name.substr(plus + 1);
  }
  for (const PcKey& modifier : modifiers) Append(scripted.press, PressCodes(modifier));
  // Break brings its own Ctrl, released after Break's codes so that Ctrl is down throughout.
  if (name == "ctrl-break") {
    Append(scripted.press, PressCodes(kLeftCtrlKey));
    Append(scripted.press, BreakPressCodes());
    Append(scripted.release, BreakReleaseCodes());
    Append(scripted.release, ReleaseCodes(kLeftCtrlKey));
  } else {
    const auto key = KeyNamed(name);
    if (!key) {
      *error =
          "'" + std::string(key_text) +
          "' is not a key (a-z, 0-9, space, enter, esc, tab, backspace, "
          "f1-f12, up, down, left, right, home, end, pgup, pgdn, ins, del, ctrl-c, ctrl-break, "
          "with shift+, ctrl+, alt+)";
      return std::nullopt;
    }
    Append(scripted.press, PressCodes(*key));
    Append(scripted.release, ReleaseCodes(*key));
  }
  // Modifiers come up in reverse, after the key: ctrl+alt+del releases del, then alt, then ctrl.
  for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
    Append(scripted.release, ReleaseCodes(*modifier));
  }
  return scripted;
}

}  // namespace

// Keys are returned in the order typed, not sorted by time, and the first bad item discards the
// whole list. Empty text gives an empty list, not a failure.
std::optional<std::vector<ScriptedKey>> ParseKeyScript(std::string_view text, std::string* error) {
  std::vector<ScriptedKey> keys;
  std::string ignored;
  if (error == nullptr) error = &ignored;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
      *error = "'" + std::string(item) + "' should be AT:KEY";
      return std::nullopt;
    }
    auto key = ParseKey(item.substr(0, colon), item.substr(colon + 1), error);
    if (!key) return std::nullopt;
    keys.push_back(std::move(*key));
    // The last item ends the loop here. After a trailing comma the text left is empty, so "1:a,"
    // is accepted as one key, while "1:a,,2:b" fails on its empty middle item.
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  return keys;
}

}  // namespace host
