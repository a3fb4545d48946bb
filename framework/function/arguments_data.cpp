/*
 * Holds the non-template half of ArgumentsData: building the error texts, turning a held value
 * into its wire form, and comparing two argument lists. The Get and GetArgument templates first
 * rule out an empty list, then a wrong count or position, and only then reach WireValue through
 * ReadInto. WireValue therefore indexes values_ with no range check of its own. Failures come back
 * as a FuncError, and those about one argument carry its position.
 */
#include "framework/function/arguments_data.h"

#include "common/text.h"

namespace function {
namespace {

constexpr const char* kNoArgumentData =
    "Invalid Argument Data Usage: When attempting to fetch argument data during the function "
    "call, the provider code incorrectly attempted to read argument data. This is always an "
    "issue in the provider code and should be reported to the provider developers.\n\n"
    "Function does not have argument data.";

constexpr const char* kTargetsCount =
    "Invalid Argument Data Usage: When attempting to fetch argument data during the function "
    "call, the provider code incorrectly attempted to read argument data. The Get call requires "
    "all parameters and the final variadic parameter, if implemented, to be in the targets. This "
    "is always an error in the provider code and should be reported to the provider "
    "developers.\n\n"
    "Given targets count: %zu, expected targets count: %zu";

constexpr const char* kPosition =
    "Invalid Argument Data Position: When attempting to fetch argument data during the function "
    "call, the provider code attempted to read a non-existent argument position. Function "
    "argument positions are 0-based and any final variadic parameter is represented as one "
    "argument position with a tuple where each element type matches the parameter data type. "
    "This is always an error in the provider code and should be reported to the provider "
    "developers.\n\n"
    "Given argument position: %lld, last argument position: %lld";

constexpr const char* kConversionPrefix =
    "Argument Value Conversion Error: An unexpected error was encountered converting a %s to its "
    "equivalent Orvane representation. This is always an error in the provider code and should "
    "be reported to the provider developers.\n\n";

}  // namespace

FuncError ArgumentsData::NoArgumentDataError() { return NewFuncError(kNoArgumentData); }

// The order of the two counts matters because both placeholders are %zu: targets given come first,
// values held second.
FuncError ArgumentsData::TargetsCountError(size_t targets, size_t values) {
  return NewFuncError(zestor::Format(kTargetsCount, targets, values));
}

// GetArgument answers an empty list before coming here, so the last position is at least 0. With
// two values and position 2 the text ends in "Given argument position: 2, last argument position:
// 1".
FuncError ArgumentsData::PositionError(int64_t position, size_t values) {
  return NewArgumentFuncError(position, zestor::Format(kPosition, static_cast<long long>(position),
                                                       static_cast<long long>(values) - 1));
}

std::optional<FuncError> ArgumentsData::WireValue(const zestor::Context& ctx, size_t position,
                                                  bool with_position_line,
                                                  ovtypes::Value* wire) const {
  const attr::AnyValue& value = values_[position];
  // These defaults describe an absent handle, which has no object to ask for a type name or a
  // conversion.
  std::string type_name = "attr.Value";
  std::string cause = "no value";
  if (value) {
    zestor::Result<ovtypes::Value> converted = value->ToOrvaneValue(ctx);
    // The output is assigned on success only, so a failed conversion leaves it as the caller
    // passed it.
    if (converted.ok()) {
      *wire = std::move(converted).value();
      return std::nullopt;
    }
    type_name = value->TypeName();
    cause = converted.error().Message();
  }
  std::string text = zestor::Format(kConversionPrefix, type_name.c_str());
  // Get asks for this line because it folds errors of several positions into one text; GetArgument
  // reads a single position and leaves it out.
  if (with_position_line) text += zestor::Format("Position: %zu\n", position);
  text += "Error: " + cause;
  return NewArgumentFuncError(static_cast<int64_t>(position), std::move(text));
}

bool ArgumentsData::Equal(const ArgumentsData& other) const {
  if (values_.size() != other.values_.size()) return false;
  for (size_t i = 0; i < values_.size(); ++i) {
    const attr::AnyValue& a = values_[i];
    const attr::AnyValue& b = other.values_[i];
    // Must precede the dereference below. Two absent handles at the same index count as equal, one
    // absent and one present do not.
    if (!a || !b) {
      if (a.has_value() != b.has_value()) return false;
      continue;
    }
    if (!a->Equal(*b)) return false;
  }
  return true;
}

}  // namespace function
