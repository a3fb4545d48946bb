/*
 * Turns the wire arguments of a function call into framework values, guided by the function's
 * definition. Both public overloads hand an index-to-pointer callback to one decoder, which checks
 * the argument count, then takes each argument through unmarshalling, value building,
 * self-validation and the parameter's validators. Validation failures are gathered so that one
 * call can report several of them, while an argument that cannot be converted ends the decode at
 * once. Trailing variadic arguments are packed into a single tuple. Facts about classes are cached
 * per thread to avoid repeated casts.
 */
#include "framework/internal/fromproto6/arguments_data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/text.h"
#include "framework/attr/xattr/type_with_validate.h"
#include "framework/function/parameter_validator_kinds.h"
#include "framework/function/validateable_parameter.h"
#include "framework/internal/logging/framework_context.h"
#include "framework/path/path.h"
#include "framework/types/basetypes/bool_valuable.h"
#include "framework/types/basetypes/bool_value.h"
#include "framework/types/basetypes/dynamic_valuable.h"
#include "framework/types/basetypes/dynamic_value.h"
#include "framework/types/basetypes/float32_valuable.h"
#include "framework/types/basetypes/float32_value.h"
#include "framework/types/basetypes/float64_valuable.h"
#include "framework/types/basetypes/float64_value.h"
#include "framework/types/basetypes/int32_valuable.h"
#include "framework/types/basetypes/int32_value.h"
#include "framework/types/basetypes/int64_valuable.h"
#include "framework/types/basetypes/int64_value.h"
#include "framework/types/basetypes/list_valuable.h"
#include "framework/types/basetypes/list_value.h"
#include "framework/types/basetypes/map_valuable.h"
#include "framework/types/basetypes/map_value.h"
#include "framework/types/basetypes/number_valuable.h"
#include "framework/types/basetypes/number_value.h"
#include "framework/types/basetypes/object_valuable.h"
#include "framework/types/basetypes/object_value.h"
#include "framework/types/basetypes/set_valuable.h"
#include "framework/types/basetypes/set_value.h"
#include "framework/types/basetypes/string_valuable.h"
#include "framework/types/basetypes/string_value.h"
#include "framework/types/basetypes/tuple_value.h"

namespace fromproto6 {
namespace {

using function::ConcatFuncErrors;
using function::FuncError;
using function::NewArgumentFuncError;
using function::NewFuncError;

// Ends in a blank line, like the other message texts here, because the callers append the details
// directly to it.
constexpr std::string_view kUnexpectedArguments =
    "Unexpected Function Arguments Data: The provider received an unexpected number of function "
    "arguments from Orvane for the given function definition. This is always an issue in "
    "orvane-plugin-framework or Orvane itself and should be reported to the provider "
    "developers.\n\n";

// Used before a framework value is built: for a missing parameter type and for wire data that
// cannot be unmarshalled.
constexpr std::string_view kUnableToConvert =
    "Unable to Convert Function Argument: An unexpected error was encountered when converting "
    "the function argument from the protocol type. This is always an issue in "
    "orvane-plugin-framework used to implement the provider and should be reported to the "
    "provider developers.\n\nPlease report this to the provider developer:\n\n";

// Used when the type fails to build a framework value from wire data that was already
// unmarshalled.
constexpr std::string_view kUnableToConvertValue =
    "Unable to Convert Function Argument: An unexpected error was encountered when converting "
    "the function argument from the protocol type. Please report this to the provider "
    "developer:\n\n";

// Used when an argument's value does not offer the interface that the parameter's validators work
// on.
constexpr std::string_view kInvalidArgumentType =
    "Invalid Argument Type: An unexpected error was encountered when converting the function "
    "argument from the protocol type. This is always an issue in orvane-plugin-framework used to "
    "implement the provider and should be reported to the provider developers.\n\n"
    "Please report this to the provider developer:\n\n";

// One value kind of parameter validators: the extension that carries them,
// the valuable interface of argument values, and the conversion and method
// that connect them.
template <typename Extension, typename Valuable, typename Request, typename Response,
          typename Validator, typename KindValue>
struct ValidatorKind {
  // Appears only in the error text for a value of the wrong kind.
  const char* valuable_name;
  // Pointers to members, so that one RunValidators template can serve kinds whose conversion and
  // validation methods have different names.
  std::pair<KindValue, diag::Diagnostics> (Valuable::*convert)(const zestor::Context&) const;
  void (Validator::*validate)(const zestor::Context&, const Request&, Response*) const;
};

// Runs every validator of `parameter` of one kind over `value`, folding the
// failures into `accumulated`. Returns false when the parameter carries no
// validators of this kind.
template <typename Extension, typename Valuable, typename Request, typename Response,
          typename Validator, typename KindValue>
bool RunValidators(
    const zestor::Context& ctx, const function::AnyParameter& parameter,
    const attr::AnyValue& value, int64_t position,
    const ValidatorKind<Extension, Valuable, Request, Response, Validator, KindValue>& kind,
    std::optional<FuncError>& accumulated) {
  // The extension is looked up on the parameter, not on the value; a mismatch between the two
  // shows up only inside the loop.
  const auto* with_validators = parameter.As<Extension>();
  if (with_validators == nullptr) return false;
  // GetValidators returns the list by value; the range-for keeps that temporary alive until the
  // loop ends, so the references into it stay valid.
  for (const std::shared_ptr<const Validator>& validator : with_validators->GetValidators()) {
    // Checked for each list entry, so an empty list reports no mismatch. For a Bool parameter at
    // position 2 the text ends in "Expected basetypes.BoolValuable at position 2".
    const auto* valuable = value.As<Valuable>();
    if (valuable == nullptr) {
      accumulated = ConcatFuncErrors(
          accumulated,
          NewArgumentFuncError(
              position, std::string(kInvalidArgumentType) +
                            zestor::Format("Expected basetypes.%s at position %lld",
                                           kind.valuable_name, static_cast<long long>(position))));
      continue;
    }
    // Converted anew for each validator, because the result is moved into that validator's request
    // below.
    auto [converted, diagnostics] = (valuable->*kind.convert)(ctx);
    if (diagnostics.HasError()) {
      accumulated = ConcatFuncErrors(accumulated, function::FuncErrorFromDiags(ctx, diagnostics));
      continue;
    }
    // A validator list may hold an absent entry; it has nothing to run.
    if (validator == nullptr) continue;
    // Request and response are fresh in each round, so an error left by one validator cannot be
    // counted again for the next.
    Request request;
    request.ArgumentPosition = position;
    request.Value = std::move(converted);
    Response response;
    ((*validator).*kind.validate)(ctx, request, &response);
    // Only the text of the validator's error is kept; the argument position comes from the
    // decoder, whatever the validator put there. The loop then goes on, so later validators still
    // run and can add their own errors.
    if (response.Error.has_value()) {
      accumulated =
          ConcatFuncErrors(accumulated, NewArgumentFuncError(position, response.Error->Text));
    }
  }
  return true;
}

// Builds the ValidatorKind of one kind purely from its name: Bool gives
// ParameterWithBoolValidators, BoolValuable::ToBoolValue and
// BoolParameterValidator::ValidateParameterBool. A new kind must follow the same naming pattern to
// compile here.
#define ZESTOR_VALIDATOR_KIND(Kind)                                                             \
  ValidatorKind<function::ParameterWith##Kind##Validators, basetypes::Kind##Valuable,           \
                function::Kind##ParameterValidatorRequest,                                      \
                function::Kind##ParameterValidatorResponse, function::Kind##ParameterValidator, \
                basetypes::Kind##Value> {                                                       \
#Kind "Valuable", &basetypes::Kind##Valuable::To##Kind##Value,                              \
        &function::Kind##ParameterValidator::ValidateParameter##Kind                            \
  }

// Which of the twelve validator extensions, in the order of ValidatorKindIndex,
// a parameter offers first; -1 for none. Whether a parameter offers an
// extension depends only on its dynamic type, so it is decided once per type
// (and thread) instead of by twelve casts on every call.
enum ValidatorKindIndex {
  // The names matter as well as the values: ZESTOR_RUN forms its case labels by putting k before
  // the kind's name.
  kBool,
  kDynamic,
  kFloat32,
  kFloat64,
  kInt32,
  kInt64,
  kList,
  kMap,
  kNumber,
  kObject,
  kSet,
  kString,
  // Lies outside the range of the real kinds, which count up from 0, so the switch in
  // RunParameterValidators sends it to its default branch.
  kNoValidators = -1
};

// The order of the tests is the precedence: a parameter class that offers both Bool and String
// validators counts as Bool, and its String validators are not run.
int FindValidatorKind(const function::AnyParameter& parameter) {
  if (parameter.As<function::ParameterWithBoolValidators>()) return kBool;
  if (parameter.As<function::ParameterWithDynamicValidators>()) return kDynamic;
  if (parameter.As<function::ParameterWithFloat32Validators>()) return kFloat32;
  if (parameter.As<function::ParameterWithFloat64Validators>()) return kFloat64;
  if (parameter.As<function::ParameterWithInt32Validators>()) return kInt32;
  if (parameter.As<function::ParameterWithInt64Validators>()) return kInt64;
  if (parameter.As<function::ParameterWithListValidators>()) return kList;
  if (parameter.As<function::ParameterWithMapValidators>()) return kMap;
  if (parameter.As<function::ParameterWithNumberValidators>()) return kNumber;
  if (parameter.As<function::ParameterWithObjectValidators>()) return kObject;
  if (parameter.As<function::ParameterWithSetValidators>()) return kSet;
  if (parameter.As<function::ParameterWithStringValidators>()) return kString;
  return kNoValidators;
}

// A fact about a class, worked out once per class and thread: `compute` runs
// the first time a thread meets the class. Classes are told apart by their
// type_info object; should one class ever have two, it just gets two entries.
// Each thread's list is bounded by the classes of the program, and reading it
// needs no lock shared with other threads.
// Saves 20 k instructions per CallFunction over a dynamic_cast per kind and call
// (bench/instructions.sh: 164 k with the cache, 184 k without).
template <typename Tag, typename Compute>
int PerClass(const std::type_info& type, const Compute& compute) {
  // Each instantiation has its own list, so facts of different tags never mix. Keeping bare
  // pointers is fine because type_info objects live until the program ends.
  thread_local std::vector<std::pair<const std::type_info*, int>> known;
  // A linear search that compares addresses only; it stops at the first entry for the class.
  for (const auto& [known_type, fact] : known) {
    if (known_type == &type) return fact;
  }
  // The fact is stored only after compute has returned, so if compute throws, the class stays
  // unknown and is tried again at the next call.
  const int fact = compute();
  known.emplace_back(&type, fact);
  return fact;
}

// Never instantiated; it only gives the validator kinds a list of their own in PerClass.
struct ValidatorKindTag {};

int ValidatorKindOf(const function::AnyParameter& parameter) {
  // Must come before typeid, which needs an actual object to find the dynamic type.
  if (!parameter) return kNoValidators;
  return PerClass<ValidatorKindTag>(typeid(*parameter),
                                    [&] { return FindValidatorKind(parameter); });
}

// The parameter's validators of the first of the twelve kinds it carries.
void RunParameterValidators(const zestor::Context& ctx, const function::AnyParameter& parameter,
                            const attr::AnyValue& value, int64_t position,
                            std::optional<FuncError>& accumulated) {
#define ZESTOR_RUN(Kind)                                                                      \
  case k##Kind:                                                                               \
    RunValidators(ctx, parameter, value, position, ZESTOR_VALIDATOR_KIND(Kind), accumulated); \
    return
  // At most one case runs, and each returns straight after RunValidators. The kind was found by
  // the same cast that RunValidators repeats to get its pointer.
  switch (ValidatorKindOf(parameter)) {
    ZESTOR_RUN(Bool);
    ZESTOR_RUN(Dynamic);
    ZESTOR_RUN(Float32);
    ZESTOR_RUN(Float64);
    ZESTOR_RUN(Int32);
    ZESTOR_RUN(Int64);
    ZESTOR_RUN(List);
    ZESTOR_RUN(Map);
    ZESTOR_RUN(Number);
    ZESTOR_RUN(Object);
    ZESTOR_RUN(Set);
    ZESTOR_RUN(String);
    // Reached for a parameter without validators and for an absent one.
    default:
      return;
  }
#undef ZESTOR_RUN
}

#undef ZESTOR_VALIDATOR_KIND

// `holder` as `Interface`, or null. Whether a class offers the interface is
// fixed by the class, so the cast is tried only for classes known to offer it,
// learnt once per class (see PerClass).
template <typename Interface, typename Holder>
const Interface* AsIfOffered(const Holder& holder) {
  if (!holder) return nullptr;
  // Set by the lambda below only when this thread meets the class for the first time. It therefore
  // also tells the last line whether the cast has already been made.
  const Interface* cast = nullptr;
  // The interface itself serves as the tag, so each interface has its own list. The lambda records
  // 1 or 0, and a class recorded as 0 is not cast again on this thread.
  const bool offered = PerClass<Interface>(typeid(*holder), [&] {
    cast = holder.template As<Interface>();
    return cast != nullptr ? 1 : 0;
  });
  if (!offered) return nullptr;
  // The first object of an offering class reuses the cast from the lambda; later ones find cast
  // still null and are cast here. The pointer belongs to the object in holder, so it is taken per
  // object and not cached.
  return cast != nullptr ? cast : holder.template As<Interface>();
}

// Self-validation of the value, else validation by its type. Returns false
// when it failed (the argument is then neither run through the parameter's
// validators nor stored).
bool SelfValidate(const zestor::Context& ctx, const attr::AnyType& type, const ovtypes::Value& wire,
                  const attr::AnyValue& value, int64_t position,
                  std::optional<FuncError>& accumulated) {
  // The value's own check takes precedence: when the value offers one, the type's Validate is not
  // called, even if the value passes.
  if (const auto* validateable = AsIfOffered<function::ValidateableParameter>(value)) {
    framework_logging::FrameworkTrace(ctx, "Parameter value implements ValidateableParameter");
    framework_logging::FrameworkTrace(ctx, "Calling provider defined Value ValidateParameter");
    function::ValidateParameterResponse response;
    validateable->ValidateParameter(ctx, function::ValidateParameterRequest{position}, &response);
    framework_logging::FrameworkTrace(ctx, "Called provider defined Value ValidateParameter");
    if (response.Error.has_value()) {
      accumulated =
          ConcatFuncErrors(accumulated, NewArgumentFuncError(position, response.Error->Text));
      return false;
    }
    return true;
  }
  // This check gets the unmarshalled wire value, not the framework value, and an empty path, since
  // the argument is itself the root.
  if (const auto* with_validate = AsIfOffered<xattr::TypeWithValidate>(type)) {
    framework_logging::FrameworkTrace(ctx, "Parameter type implements TypeWithValidate");
    framework_logging::FrameworkTrace(ctx, "Calling provider defined Type Validate");
    const diag::Diagnostics diagnostics = with_validate->Validate(ctx, wire, path::Path());
    framework_logging::FrameworkTrace(ctx, "Called provider defined Type Validate");
    // Diagnostics that yield no function error let the argument through. Otherwise the text is
    // wrapped again, to tie it to the argument's position.
    if (std::optional<FuncError> error = function::FuncErrorFromDiags(ctx, diagnostics)) {
      accumulated = ConcatFuncErrors(accumulated, NewArgumentFuncError(position, error->Text));
      return false;
    }
  }
  return true;
}

// The wire argument at an index; null for an absent entry.
using ArgumentAt = std::function<const ovprotov6::DynamicValue*(size_t)>;

// Positional arguments come first, and whatever follows belongs to the variadic parameter. With
// two positional parameters, a variadic one and five valid arguments, the result holds three
// values: the first, the second and a tuple of the last three. With only two arguments the tuple
// is empty.
std::pair<function::ArgumentsData, std::optional<FuncError>> Decode(
    const zestor::Context& ctx, size_t given, const ArgumentAt& argument_at,
    const function::Definition& definition) {
  const size_t positional = definition.Parameters.size();
  const bool has_variadic = definition.VariadicParameter.has_value();

  // Without a variadic parameter the count must match exactly. This also keeps the index into
  // Parameters within bounds in the loop below.
  if (!has_variadic && given != positional) {
    return {function::ArgumentsData(),
            NewFuncError(std::string(kUnexpectedArguments) +
                         zestor::Format("Expected function arguments: %zu\n", positional) +
                         zestor::Format("Given function arguments: %zu", given))};
  }
  // Only a definition with a variadic parameter can get here with too few arguments, hence the
  // word "minimum" in the text.
  if (given < positional) {
    return {function::ArgumentsData(),
            NewFuncError(std::string(kUnexpectedArguments) +
                         zestor::Format("Expected minimum function arguments: %zu\n", positional) +
                         zestor::Format("Given function arguments: %zu", given))};
  }
  // A variadic function called without arguments must not leave here, because it still needs its
  // empty tuple.
  if (!has_variadic && given == 0) return {function::ArgumentsData(), std::nullopt};

  std::optional<FuncError> accumulated;
  std::vector<attr::AnyValue> values;
  // One extra slot for the tuple that holds all variadic arguments.
  values.reserve(positional + (has_variadic ? 1 : 0));
  std::vector<attr::AnyValue> variadic_values;

  for (size_t index = 0; index < given; ++index) {
    // Errors name the argument's place in the whole call, also for variadic ones: with two
    // positional parameters, the first variadic argument is at position 2.
    const auto position = static_cast<int64_t>(index);
    const bool is_variadic = has_variadic && index >= positional;
    const function::AnyParameter& parameter =
        is_variadic ? definition.VariadicParameter : definition.Parameters[index];
    // An absent parameter is treated like one without a type, so the check below covers both.
    const attr::AnyType type = parameter ? parameter->GetType() : attr::AnyType();

    if (!type) {
      accumulated = ConcatFuncErrors(
          accumulated,
          NewArgumentFuncError(
              position, std::string(kUnableToConvert) +
                            zestor::Format("Parameter type missing at position %zu", index)));
      // A failed conversion ends the decode and drops the values collected so far, but errors
      // gathered from earlier arguments are returned with the new one.
      return {function::ArgumentsData(), accumulated};
    }

    // Points at the caller's data, so no wire value is copied here. Null marks an absent entry,
    // which takes the same error path as data that cannot be unmarshalled.
    const ovprotov6::DynamicValue* argument = argument_at(index);
    // An absent entry carries no bytes at all.
    zestor::Result<ovtypes::Value> wire =
        argument != nullptr
            ? argument->Unmarshal(type->OrvaneType(ctx))
            : zestor::Result<ovtypes::Value>(ovprotov6::ErrUnknownDynamicValueType());
    if (!wire.ok()) {
      accumulated = ConcatFuncErrors(
          accumulated,
          NewArgumentFuncError(position, std::string(kUnableToConvert) +
                                             zestor::Format("Unable to unmarshal DynamicValue at "
                                                            "position %zu: ",
                                                            index) +
                                             wire.error().Message()));
      return {function::ArgumentsData(), accumulated};
    }

    // The wire value is passed on rather than given up, since the type's own validation needs it
    // again below.
    zestor::Result<attr::AnyValue> built = type->ValueFromOrvane(ctx, *wire);
    std::string build_error;
    // A call that succeeds can still hand back an absent value. That counts as a failure too,
    // because the steps below work on an actual value.
    if (!built.ok()) {
      build_error = built.error().Message();
    } else if (!built->has_value()) {
      build_error = type->String() + " built no value";
    }
    if (!build_error.empty()) {
      accumulated = ConcatFuncErrors(
          accumulated,
          NewArgumentFuncError(position,
                               std::string(kUnableToConvertValue) +
                                   zestor::Format("Unable to convert ovtypes to framework type at "
                                                  "position %zu: ",
                                                  index) +
                                   build_error));
      return {function::ArgumentsData(), accumulated};
    }
    // Refers into built, which lives until the end of this round; the lists below take their own
    // copies.
    const attr::AnyValue& value = *built;

    // A value that failed its own or its type's validation is neither checked
    // by the parameter's validators nor kept.
    if (!SelfValidate(ctx, type, *wire, value, position, accumulated)) continue;
    RunParameterValidators(ctx, parameter, value, position, accumulated);

    // Positional values are kept only while no error is present. If the second of three arguments
    // fails, the third is still checked so that its errors are reported, but only the first is
    // kept. Variadic values need no such test, because their tuple is dropped when there is an
    // error.
    if (is_variadic) {
      variadic_values.push_back(value);
    } else if (!accumulated.has_value()) {
      values.push_back(value);
    }
  }

  // With an error present, the list may be shorter than the definition's parameters, so callers
  // must look at the error first.
  if (!has_variadic) return {function::ArgumentsData(std::move(values)), accumulated};

  const attr::AnyType variadic_type = definition.VariadicParameter->GetType();
  // The tuple gets one element type per value, all of them the variadic parameter's type. The size
  // must be read before variadic_values is moved away below.
  std::vector<attr::AnyType> element_types(variadic_values.size(), variadic_type);
  auto [tuple, diagnostics] =
      basetypes::NewTupleValue(std::move(element_types), std::move(variadic_values));
  // Adds problems from building the tuple to those from the arguments, so a single check below
  // covers both.
  accumulated = ConcatFuncErrors(accumulated, function::FuncErrorFromDiags(ctx, diagnostics));
  // On failure the tuple is left out, and the list holds positional values only.
  if (accumulated.has_value()) return {function::ArgumentsData(std::move(values)), accumulated};
  // The variadic arguments take up exactly one entry, the last, however many were given.
  values.push_back(std::move(tuple));
  return {function::ArgumentsData(std::move(values)), std::nullopt};
}

}  // namespace

// For callers whose entries are all present, so the callback never yields null. The lambda refers
// to the span by reference, which holds because it is used only during Decode.
std::pair<function::ArgumentsData, std::optional<FuncError>> ArgumentsData(
    const zestor::Context& ctx, std::span<const ovprotov6::DynamicValue> arguments,
    const function::Definition& definition) {
  return Decode(
      ctx, arguments.size(), [&](size_t index) { return &arguments[index]; }, definition);
}

// For callers whose entries may be absent. An absent entry still counts towards the number of
// arguments given, and is rejected only when the loop reaches it.
std::pair<function::ArgumentsData, std::optional<FuncError>> ArgumentsData(
    const zestor::Context& ctx, std::span<const std::optional<ovprotov6::DynamicValue>> arguments,
    const function::Definition& definition) {
  return Decode(
      ctx, arguments.size(),
      [&](size_t index) -> const ovprotov6::DynamicValue* {
        // Gives the address of the value inside the optional, so the caller's entries must stay in
        // place until Decode returns.
        return arguments[index].has_value() ? &*arguments[index] : nullptr;
      },
      definition);
}

}  // namespace fromproto6
