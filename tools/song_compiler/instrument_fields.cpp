// SPDX-License-Identifier: GPL-2.0-or-later
// The tables of instrument fields: their names, the values each accepts and where it goes.
#include "tools/song_compiler/instrument_fields.h"

#include <span>
#include <utility>

#include "tools/song_compiler/text_tokens.h"

namespace song_compiler {
namespace {

// A number in a range, or, when words are listed, one of those words standing for a value.
struct ValueRule {
  // Both bounds are inclusive, and they count only while words is empty; rules with words leave
  // them at 0.
  int minimum = 0;
  int maximum = 0;
  // Words are matched exactly, including case, and are listed in error messages in this order.
  std::vector<std::pair<std::string_view, int>> words;
};

// One row of a field table. The store function gets a value that has already passed the rule, so
// it only converts and assigns; it is a plain function pointer, so its lambda cannot capture
// anything.
template <typename Target>
struct Field {
  std::string_view name;
  ValueRule rule;
  void (*store)(Target&, int);
};

// Because words replace the range, "0" and "1" are refused here.
const ValueRule OnOff{0, 0, {{"off", 0}, {"on", 1}}};
const ValueRule Nibble{0, 15, {}};

// Key scale level in dB per octave, stored as the register bits: the chip reads bit 7 as
// the low bit, so 1.5 dB is 10b and 3 dB is 01b.
const ValueRule KeyScaleLevel{0, 0, {{"0", 0x00}, {"1.5", 0x80}, {"3", 0x40}, {"6", 0xC0}}};

// The rows copy the shared rules when the table is initialised, so those rules must stay defined
// above it. The row order is also the order of names in error messages and in Missing.
const std::vector<Field<Instrument>> VoiceFields = {
    {"connection",
     {0, 0, {{"fm", 0}, {"additive", 1}}},
     [](Instrument& i, int v) { i.additive = v != 0; }},
    {"feedback", {0, 7, {}}, [](Instrument& i, int v) { i.feedback = v; }},
    {"fine_tune", Nibble, [](Instrument& i, int v) { i.fine_tune = v; }},
};

// Serves both the modulator and the carrier. Missing walks this table, so a new row becomes a
// field that every instrument has to give twice, once for each operator.
const std::vector<Field<Operator>> OperatorFields = {
    {"multiplier", Nibble, [](Operator& o, int v) { o.multiplier = v; }},
    {"attack", Nibble, [](Operator& o, int v) { o.attack = v; }},
    {"decay", Nibble, [](Operator& o, int v) { o.decay = v; }},
    {"sustain", Nibble, [](Operator& o, int v) { o.sustain = v; }},
    {"release", Nibble, [](Operator& o, int v) { o.release = v; }},
    {"total_level", {0, 63, {}}, [](Operator& o, int v) { o.total_level = v; }},
    {"key_scale_level", KeyScaleLevel, [](Operator& o, int v) { o.key_scale_level_bits = v; }},
    {"waveform", {0, 3, {}}, [](Operator& o, int v) { o.waveform = v; }},
    {"envelope",
     {0, 0, {{"decaying", 0}, {"sustained", 1}}},
     [](Operator& o, int v) { o.sustained = v != 0; }},
    {"tremolo", OnOff, [](Operator& o, int v) { o.tremolo = v != 0; }},
    {"vibrato", OnOff, [](Operator& o, int v) { o.vibrato = v != 0; }},
    {"key_scale_rate", OnOff, [](Operator& o, int v) { o.key_scale_rate = v != 0; }},
};

// These names are the words accepted in the source and the prefixes of the keys in given_. Missing
// spells the same three names out itself, so a change here must be made there too, or given fields
// would be listed as missing.
std::string_view PartName(InstrumentPart part) {
  switch (part) {
    case InstrumentPart::kVoice:
      return "voice";
    case InstrumentPart::kModulator:
      return "modulator";
    case InstrumentPart::kCarrier:
      return "carrier";
  }
  return "";
}

// With the range 0 to 7, "7" gives 7 and "8" gives nothing. With words the text is never read as a
// number: "1.5" for the key scale level gives 80h straight from the list.
std::optional<int> ParseValue(const ValueRule& rule, std::string_view text) {
  if (rule.words.empty()) {
    const auto number = ParseDecimal(text);
    if (number && *number >= rule.minimum && *number <= rule.maximum) return number;
    return std::nullopt;
  }
  for (const auto& [word, value] : rule.words) {
    if (word == text) return value;
  }
  return std::nullopt;
}

// Gives the tail of an error message, such as "0 to 63" or "one of off, on".
std::string DescribeAccepted(const ValueRule& rule) {
  if (rule.words.empty()) {
    return std::to_string(rule.minimum) + " to " + std::to_string(rule.maximum);
  }
  std::string text = "one of";
  for (std::size_t index = 0; index < rule.words.size(); ++index) {
    text += index == 0 ? " " : ", ";
    text += rule.words[index].first;
  }
  return text;
}

struct FieldResult {
  // Tells Apply whether to record the field: true even when its value was refused, false only for
  // a name that is not in the table.
  bool known_field = false;
  std::string error;  // empty when the value was stored
};

// The first row with the name decides the result. A refused value leaves the target as it was, and
// an unknown name is answered with the list of all names in the table.
template <typename Target>
FieldResult ApplyField(std::span<const Field<Target>> fields, Target& target, std::string_view name,
                       std::string_view value, std::string_view part) {
  for (const Field<Target>& field : fields) {
    if (field.name != name) continue;
    const auto parsed = ParseValue(field.rule, value);
    if (!parsed) {
      return {true, std::string(part) + "." + std::string(name) + " must be " +
                        DescribeAccepted(field.rule) + ", not '" + std::string(value) + "'"};
    }
    field.store(target, *parsed);
    return {true, {}};
  }
  std::string known;
  for (const Field<Target>& field : fields)
    known += (known.empty() ? "" : ", ") + std::string(field.name);
  return {false, "unknown " + std::string(part) + " field '" + std::string(name) +
                     "' (known: " + known + ")"};
}

}  // namespace

std::optional<InstrumentPart> ParseInstrumentPart(std::string_view word) {
  for (const auto part :
       {InstrumentPart::kVoice, InstrumentPart::kModulator, InstrumentPart::kCarrier}) {
    if (PartName(part) == word) return part;
  }
  return std::nullopt;
}

// The duplicate test comes before anything is stored, so the first value stays in place when a
// field is repeated. Keys include the part, which lets "modulator.attack" and "carrier.attack" be
// given separately.
std::string InstrumentFields::Apply(Instrument& instrument, InstrumentPart part,
                                    std::string_view assignment) {
  const auto equals = assignment.find('=');
  // Refuses "attack", "=15" and "attack=". Only the first equals sign splits the text; later ones
  // belong to the value.
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == assignment.size()) {
    return "expected name=value, not '" + std::string(assignment) + "'";
  }
  const std::string_view name = assignment.substr(0, equals);
  const std::string_view value = assignment.substr(equals + 1);
  const std::string_view part_name = PartName(part);
  const std::string key = std::string(part_name) + "." + std::string(name);
  if (given_.contains(key)) return key + " is given twice";

  FieldResult result;
  switch (part) {
    case InstrumentPart::kVoice:
      // The template argument is written out because a vector converts to a span only after Target
      // is known; it cannot be deduced from the vector.
      result = ApplyField<Instrument>(VoiceFields, instrument, name, value, part_name);
      break;
    case InstrumentPart::kModulator:
      result = ApplyField<Operator>(OperatorFields, instrument.modulator, name, value, part_name);
      break;
    case InstrumentPart::kCarrier:
      result = ApplyField<Operator>(OperatorFields, instrument.carrier, name, value, part_name);
      break;
  }
  // A field given with a bad value counts as given: its error has been reported already.
  if (result.known_field) given_.insert(key);
  return result.error;
}

// Lists voice fields first, then modulator, then carrier. With nothing given that is 3 + 12 + 12 =
// 27 names. given_ is never cleared, so each instrument needs an InstrumentFields object of its
// own.
std::vector<std::string> InstrumentFields::Missing() const {
  std::vector<std::string> missing;
  const auto check = [&](std::string_view part, std::string_view name) {
    const std::string key = std::string(part) + "." + std::string(name);
    if (!given_.contains(key)) missing.push_back(key);
  };
  for (const auto& field : VoiceFields) check("voice", field.name);
  for (const auto& field : OperatorFields) check("modulator", field.name);
  for (const auto& field : OperatorFields) check("carrier", field.name);
  return missing;
}

}  // namespace song_compiler
