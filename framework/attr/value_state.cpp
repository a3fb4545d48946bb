/*
 * Maps each state to its lowercase word.
 */
#include "framework/attr/value_state.h"

#include "common/error.h"
#include "common/text.h"

namespace attr {

std::string String(ValueState state) {
  switch (state) {
    case ValueState::kNull:
      return "null";
    case ValueState::kUnknown:
      return "unknown";
    case ValueState::kKnown:
      return "known";
  }
  // Reached only by a number outside the enumerators, such as 3, since every case above returns.
  zestor::Panic(zestor::Format("unhandled ValueState in String: %d", static_cast<int>(state)));
}

}  // namespace attr
