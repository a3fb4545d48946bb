/*
 * Visits a value tree with a callback, and follows a path through mixed containers. WalkValue
 * recurses in pre-order: it asks the callback about a spot, then hands the children to itself with
 * the path extended by one step. Errors gain their path where they arise and then pass upward
 * unchanged, while the stop signal travels the same way until Walk turns it into success.
 * WalkAttributePath is a loop instead, holding the current spot in a std::any that Step replaces
 * until the path ends or a step fails.
 */
#include "protocol/ovtypes/walk.h"

#include "common/text.h"
#include "protocol/ovtypes/attribute_path_error.h"
#include "protocol/ovtypes/errors.h"
#include "protocol/ovtypes/value_children.h"

namespace ovtypes {
namespace {

using zestor::Error;
using zestor::Result;

// No error and the stop signal pass through without a path, so Walk can still recognise a stop at
// the top.
Error AtPath(const AttributePath& path, Error error) {
  if (!error || error.Is(ErrStopWalking())) return error;
  return path.NewError(std::move(error));
}

Error WalkValue(const AttributePath& path, const Value& value, const WalkCallback& callback) {
  const Result<bool> descend = callback(path, value);
  if (!descend.ok()) return AtPath(path, descend.error());
  // Null and unknown values end the branch here even when the callback asked for their children.
  if (!*descend || value.IsNull() || !value.IsKnown()) return Error();
  Error error =
      internal::ForEachChild(value, [&](const AttributePathStep& step, const Value& child) {
        return WalkValue(path.WithStep(step), child, callback);
      });
  // The children's errors carry their paths; a payload fault is this spot's.
  if (!error || error.Is(ErrStopWalking()) || error.As<AttributePathError>() != nullptr) {
    return error;
  }
  return path.NewError(std::move(error));
}

Result<std::any> StepMap(const AnyMap& map, const AttributePathStep& step) {
  const std::string* key = nullptr;
  if (const auto* name = step.As<AttributeName>()) key = &name->name;
  if (const auto* element_key = step.As<ElementKeyString>()) key = &element_key->key;
  if (key == nullptr) return ErrInvalidStep();
  const auto it = map.find(*key);
  if (it == map.end()) return ErrInvalidStep();
  return it->second;
}

Result<std::any> StepList(const AnyList& list, const AttributePathStep& step) {
  const auto* index = step.As<ElementKeyInt>();
  // The sign is tested before the cast, so the unsigned comparison sees just indexes from 0 up.
  // For a list of two, index 1 passes and 2 fails.
  if (index == nullptr || index->index < 0 || static_cast<uint64_t>(index->index) >= list.size()) {
    return ErrInvalidStep();
  }
  return list[static_cast<size_t>(index->index)];
}

template <typename T>
Result<std::any> Boxed(Result<T> result) {
  if (!result.ok()) return result.error();
  return std::any(std::move(result).value());
}

// One step from `current`, whatever kind of steppable thing it holds.
Result<std::any> Step(const std::any& current, const AttributePathStep& step) {
  // A pointer any_cast gives null unless the stored type matches exactly. A shared_ptr to a
  // derived stepper is therefore not recognised below and must be converted to the base pointer
  // before it is stored.
  if (const auto* value = std::any_cast<Value>(&current)) {
    return Boxed(value->ApplyOrvane5AttributePathStep(step));
  }
  if (const auto* type = std::any_cast<Type>(&current)) {
    return Boxed(type->ApplyOrvane5AttributePathStep(step));
  }
  if (const auto* map = std::any_cast<AnyMap>(&current)) return StepMap(*map, step);
  if (const auto* list = std::any_cast<AnyList>(&current)) return StepList(*list, step);
  if (const auto* shared = std::any_cast<std::shared_ptr<const AttributePathStepper>>(&current)) {
    // A null pointer falls through to the not-a-stepper error at the end; the raw pointer below is
    // treated alike.
    if (*shared) return (*shared)->ApplyOrvane5AttributePathStep(step);
  }
  if (const auto* raw = std::any_cast<const AttributePathStepper*>(&current)) {
    if (*raw != nullptr) return (*raw)->ApplyOrvane5AttributePathStep(step);
  }
  return ErrNotAttributePathStepper();
}

}  // namespace

Error Walk(const Value& value, const WalkCallback& callback) {
  Error error = WalkValue(AttributePath(), value, callback);
  if (error.Is(ErrStopWalking())) return Error();
  return error;
}

AttributePathWalk WalkAttributePath(std::any start, const AttributePath& path) {
  std::any current = std::move(start);
  const auto& steps = path.Steps();
  for (size_t i = 0; i < steps.size(); ++i) {
    Result<std::any> next = Step(current, steps[i]);
    if (!next.ok()) {
      // The failed step left current as it was, so it can be handed over as the last good spot. If
      // step 1 of 3 fails, counting from 0, remaining holds steps 1 and 2.
      return AttributePathWalk{std::move(current),
                               AttributePath(std::vector<AttributePathStep>(
                                   steps.begin() + static_cast<std::ptrdiff_t>(i), steps.end())),
                               next.error()};
    }
    // StepMap and StepList return copies of the element, so replacing current, which owns the
    // container, does not destroy what is being assigned.
    current = std::move(next).value();
  }
  return AttributePathWalk{std::move(current), AttributePath(), Error()};
}

}  // namespace ovtypes
