/*
 * Reads a logged argument and turns it into a Value. An Arg may point at a Time or a Value kept
 * elsewhere; FromArg copies its text into a string and builds the Value according to the kind.
 * List and Map build the compound Values, and Map also sorts its entries and drops repeated keys.
 */
#include "logging/value.h"

#include <algorithm>

#include "logging/render.h"

namespace logging {

static_assert(sizeof(Arg) == 24, "an Arg is meant to stay three words");
// Copying an Arg copies its bytes; a member such as std::string would break the build here.
static_assert(std::is_trivially_copyable_v<Arg>);

Time Arg::time() const {
  if (utc_time_) {
    return Time::Utc(std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(u_.i))));
  }
  // Read through a pointer, so the Time it refers to must still exist.
  return *u_.time;
}

bool Arg::IsText() const {
  return kind_ == ValueKind::kText ||
         (kind_ == ValueKind::kValue && u_.value->kind() == ValueKind::kText);
}

// Makes no check that there is text, so ask IsText first; both look through a wrapped Value.
std::string_view Arg::AsText() const {
  if (kind_ == ValueKind::kValue) return u_.value->text();
  return text();
}

bool Arg::IsStacktrace() const {
  return kind_ == ValueKind::kStacktrace ||
         (kind_ == ValueKind::kValue && u_.value->kind() == ValueKind::kStacktrace);
}

Value Value::FromArg(const Arg& arg) {
  switch (arg.kind()) {
    case ValueKind::kNull:
      return Value();
    case ValueKind::kText:
      return Value(std::string(arg.text()));
    case ValueKind::kInt:
      return Value(arg.int_value());
    case ValueKind::kUint:
      return Value(arg.uint_value());
    case ValueKind::kFloat:
      return Value(arg.float_value());
    case ValueKind::kBool:
      return Value(arg.bool_value());
    case ValueKind::kError:
      return Value(arg.error());
    case ValueKind::kTime:
      return Value(arg.time());
    case ValueKind::kHex:
    case ValueKind::kOctal:
    case ValueKind::kBinary: {
      // Hex(0) fills the constructor's argument; the sign and the number are set right after.
      Value v(arg.kind(), Hex(0));
      v.negative_ = arg.negative();
      v.u_ = arg.uint_value();
      return v;
    }
    case ValueKind::kQuote:
      return Value(Quote(arg.text()));
    case ValueKind::kStacktrace:
      return Value(CapturedStacktrace(arg.text()));
    case ValueKind::kFormat:
      return Value(ToText(arg));
    case ValueKind::kList:
    case ValueKind::kMap:
      return Value();
    case ValueKind::kValue:
      return arg.value();
  }
  return Value();
}

Value Value::List(std::vector<Value> items) {
  Value v;
  v.kind_ = ValueKind::kList;
  v.list_ = std::move(items);
  return v;
}

const std::vector<Field>& Value::map() const {
  // Never deleted, so the reference stays valid even while static objects are destroyed at exit.
  static const std::vector<Field>* const kNoEntries = new std::vector<Field>();
  return map_ ? *map_ : *kNoEntries;
}

Value Value::Map(std::vector<Field> entries) {
  // Sort by key keeping equal keys in their order, then keep the last of each.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Field& a, const Field& b) { return a.key < b.key; });
  std::vector<Field> unique;
  unique.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // Compares with the next entry, not the one before, which may have been moved from. b=1, a=2,
    // b=3 sorts to a=2, b=1, b=3 and leaves a=2, b=3.
    if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key) continue;
    unique.push_back(std::move(entries[i]));
  }
  Value v;
  v.kind_ = ValueKind::kMap;
  v.map_ = std::make_shared<const std::vector<Field>>(std::move(unique));
  return v;
}

}  // namespace logging
