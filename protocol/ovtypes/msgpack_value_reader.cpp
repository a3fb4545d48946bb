/*
 * Turns one MessagePack item into a Value of an expected type by recursive descent.
 * ValueFromMsgPack builds a Decoder, whose Decode counts the value, peeks at its code byte,
 * settles unknown, dynamic and null items, and hands the rest to a reader call or to a helper for
 * the kind. Composite helpers call Decode again for the items inside them, with an extended path
 * and a raised depth. The recursion shares one reader position and one value count, so items must
 * be decoded in input order, and a failure ends the whole decoding.
 */
#include "protocol/ovtypes/msgpack_value_reader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/text.h"
#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/json_type.h"
#include "protocol/ovtypes/msgpack_json_decoded_value.h"
#include "protocol/ovtypes/msgpack_reader.h"
#include "protocol/ovtypes/payload.h"

namespace ovtypes {
namespace {

// "prefix: <cause>" at `path`.
zestor::Error WrapAt(const AttributePath& path, const char* prefix, zestor::Error cause) {
  // At the empty root path only the prefix and the cause show; inside a list the text becomes, for
  // example, "ElementKeyInt(0): error peeking next byte: EOF".
  return path.NewError(zestor::Error::WrapPrefix(prefix, std::move(cause)));
}

// Reader failures inside a read: `expr` is a Result; on error, returns it
// wrapped as "prefix: <error>" at `path`.
#define OVTYPES_READ_OR_RETURN(lhs, expr, path, prefix) \
  OVTYPES_READ_OR_RETURN_IMPL(ZESTOR_CONCAT(read_result_, __LINE__), lhs, expr, path, prefix)
// Expands to several statements, because `lhs` may declare a variable that must stay visible
// afterwards. It therefore can't be the body of an if without braces. `tmp` is built from the line
// number so that several reads can share a scope.
#define OVTYPES_READ_OR_RETURN_IMPL(tmp, lhs, expr, path, prefix) \
  auto tmp = (expr);                                              \
  if (!tmp.ok()) return WrapAt(path, prefix, tmp.error());        \
  lhs = std::move(tmp).value()

// Elements reserved ahead of decoding at most: enough for common lists, and
// small whatever a header announces.
constexpr size_t kMaxReserved = 1024;

class Decoder {
 public:
  Decoder(std::string_view data, const DecodeLimits& limits) : reader_(data), limits_(limits) {}

  // Decodes the next item against `type` at `path`, inside `depth`
  // enclosing composite items.
  zestor::Result<Value> Decode(const Type& type, const AttributePath& path, int depth) {
    // The absent type (or a kind pattern's missing parameter) has no values.
    if (!type.IsValid()) return path.NewErrorf("unsupported type %s", type.String().c_str());
    // Counted before the item is looked at, so nulls, unknowns and dynamic wrappers count too.
    // With a limit of 4, a list of three strings passes (1 + 3) and a fourth string is refused.
    if (++decoded_ > limits_.max_values) {
      return path.NewErrorf("msgpack: exceeded max of %zu decoded values", limits_.max_values);
    }
    OVTYPES_READ_OR_RETURN(const uint8_t code, reader_.PeekCode(), path, "error peeking next byte");
    // Must come before the dynamic and nil checks: an extension item stands for an unknown of
    // whatever type is expected, so the item's own bytes never choose the type.
    if (MsgPackReader::IsExtensionCode(code)) {
      if (zestor::Error err = reader_.Skip()) {
        return WrapAt(path, "error skipping extension byte", err);
      }
      return NewValue(type, UnknownValue);
    }
    // Must precede the nil check and the switch: a dynamic slot holds a wrapper, and DecodeDynamic
    // deals with nil itself.
    if (type.Kind() == TypeKind::kDynamicPseudoType) return DecodeDynamic(path, depth);
    if (MsgPackReader::IsNilCode(code)) {
      if (zestor::Error err = reader_.ReadNil()) {
        return WrapAt(path, "error skipping nil byte", err);
      }
      return NewValue(type, nullptr);
    }
    switch (type.Kind()) {
      // The braces keep the variables declared by the macro local; without them the later case
      // labels would jump past their initialization, which C++ rejects.
      case TypeKind::kString: {
        OVTYPES_READ_OR_RETURN(std::string text, reader_.ReadString(), path,
                               "error decoding string");
        return NewValue(type, std::move(text));
      }
      case TypeKind::kNumber:
        return DecodeNumber(type, path);
      case TypeKind::kBool: {
        OVTYPES_READ_OR_RETURN(const bool boolean, reader_.ReadBool(), path,
                               "couldn't decode bool");
        return NewValue(type, boolean);
      }
      case TypeKind::kList:
      case TypeKind::kSet:
      case TypeKind::kTuple:
      case TypeKind::kMap:
      case TypeKind::kObject:
        // Checked before the header is read. The outermost composite has depth 0, so exactly
        // kMaxMsgPackNestingDepth levels fit; a scalar or null below the last level still decodes.
        if (depth >= kMaxMsgPackNestingDepth) return TooDeep(path);
        return DecodeComposite(type, path, depth + 1);
      case TypeKind::kDynamicPseudoType:
        break;
    }
    return path.NewErrorf("unsupported type %s", type.String().c_str());
  }

 private:
  static zestor::Error TooDeep(const AttributePath& path) {
    return path.NewErrorf("msgpack: exceeded max depth of %d nested items",
                          kMaxMsgPackNestingDepth);
  }

  // `depth` already includes this composite, so the helpers pass it on to their items unchanged.
  // The default case relies on Decode sending only the five composite kinds here.
  zestor::Result<Value> DecodeComposite(const Type& type, const AttributePath& path, int depth) {
    switch (type.Kind()) {
      case TypeKind::kList:
      case TypeKind::kSet:
        return DecodeListOrSet(type, path, depth);
      case TypeKind::kTuple:
        return DecodeTuple(type, path, depth);
      case TypeKind::kMap:
        return DecodeMap(type, path, depth);
      default:
        return DecodeObject(type, path, depth);
    }
  }

  zestor::Result<Value> DecodeDynamic(const AttributePath& path, int depth) {
    // A wrapper counts as a level because its type may again be dynamic; otherwise a chain of
    // wrappers could recurse as long as the input lasts.
    if (depth >= kMaxMsgPackNestingDepth) return TooDeep(path);
    OVTYPES_READ_OR_RETURN(const std::optional<uint32_t> length, reader_.ReadArrayHeader(), path,
                           "error checking length of DynamicPseudoType value");
    if (!length) return NewValue(DynamicPseudoType(), nullptr);
    if (*length != 2) {
      return path.NewErrorf("expected %d elements in DynamicPseudoType array, got %u", 2, *length);
    }
    OVTYPES_READ_OR_RETURN(const std::string type_json, reader_.ReadString(), path,
                           "error decoding bytes");
    // The type comes from the input, not from the caller, so from here on the inner value is
    // decoded as strictly as if that type had been expected.
    OVTYPES_READ_OR_RETURN(const Type type, ParseJSONType(type_json), path,
                           "error parsing type information");
    // The path stays the same, since the wrapper is no step in the resulting value. The result is
    // the inner value with its concrete type.
    return Decode(type, path, depth + 1);
  }

  zestor::Result<Value> DecodeNumber(const Type& type, const AttributePath& path) {
    // Peeking consumes nothing, so this sees the byte Decode saw and the chosen read starts at it.
    OVTYPES_READ_OR_RETURN(const uint8_t code, reader_.PeekCode(), path, "couldn't peek number");
    // Positive fixint (00 to 7f), negative fixint (e0 to ff) and int 8 to int 64 (d0 to d3). The
    // first two ranges hold the value in the code byte itself.
    if (code <= 0x7F || code >= 0xE0 || (code >= 0xD0 && code <= 0xD3)) {
      OVTYPES_READ_OR_RETURN(const int64_t i, reader_.ReadInt64(), path,
                             "couldn't decode number as int64");
      return NewValue(type, Number::FromInt64(i));
    }
    // Unsigned forms are read apart because a uint 64 can exceed int64, as cf with eight ff bytes
    // does.
    if (code >= 0xCC && code <= 0xCF) {
      OVTYPES_READ_OR_RETURN(const uint64_t u, reader_.ReadUint64(), path,
                             "couldn't decode number as uint64");
      return NewValue(type, Number::FromUint64(u));
    }
    if (code == 0xCA || code == 0xCB) {
      OVTYPES_READ_OR_RETURN(const double d, reader_.ReadFloat64(), path,
                             "couldn't decode number as float64");
      // Only NaN is refused; infinities are valid numbers here.
      if (std::isnan(d)) {
        return path.NewErrorf("couldn't decode number as float64: NaN is not a number");
      }
      return NewValue(type, Number::FromDouble(d));
    }
    // What is left is read as decimal text, which can carry numbers no double holds, such as
    // 1e400. A code that is no string either, such as c3, fails in this read.
    OVTYPES_READ_OR_RETURN(const std::string text, reader_.ReadString(), path,
                           "couldn't decode number as string");
    zestor::Result<Number> number = Number::Parse(text);
    if (!number.ok()) {
      return path.NewError(zestor::Error::Wrap(
          zestor::Format("error parsing %s as number: %s", zestor::Quote(text).c_str(),
                         number.error().Message().c_str()),
          number.error()));
    }
    return NewValue(type, std::move(number).value());
  }

  zestor::Result<Value> DecodeListOrSet(const Type& type, const AttributePath& path, int depth) {
    const bool is_set = type.Kind() == TypeKind::kSet;
    OVTYPES_READ_OR_RETURN(const std::optional<uint32_t> length, reader_.ReadArrayHeader(), path,
                           is_set ? "error decoding set length" : "error decoding list length");
    if (!length) return NewValue(type, nullptr);
    const Type& element_type = type.ElementType();
    // With no elements there is nothing to take a type from, so the declared type stays, even a
    // dynamic one.
    if (*length == 0) return NewValue(type, std::vector<Value>());
    std::vector<Value> elements;
    // Every item takes at least one byte: never reserve beyond the input, nor
    // much at all by a count from outside.
    elements.reserve(std::min({size_t{*length}, reader_.Remaining(), kMaxReserved}));
    for (uint32_t i = 0; i < *length; ++i) {
      ZESTOR_ASSIGN_OR_RETURN(Value element,
                              Decode(element_type, path.WithElementKeyInt(i), depth));
      elements.push_back(std::move(element));
    }
    Type result_type = type;
    // Dynamic elements arrive with concrete types, so the collection's type is rebuilt from them:
    // two wrapped numbers in a list of dynamic give a list of numbers. A list with another element
    // type keeps its declared type and leaves mismatches to BuildDecodedValue.
    if (is_set || (element_type.IsValid() && element_type.Kind() == TypeKind::kDynamicPseudoType)) {
      zestor::Result<Type> common = TypeFromElements(elements);
      if (!common.ok()) return common.error();
      if (!common->Equal(element_type)) {
        result_type = is_set ? Set(std::move(common).value()) : List(std::move(common).value());
      }
    }
    return internal::BuildDecodedValue(result_type, std::move(elements), path);
  }

  zestor::Result<Value> DecodeTuple(const Type& type, const AttributePath& path, int depth) {
    OVTYPES_READ_OR_RETURN(const std::optional<uint32_t> length, reader_.ReadArrayHeader(), path,
                           "error decoding tuple length");
    if (!length) return NewValue(type, nullptr);
    const std::vector<Type>& types = type.ElementTypes();
    // This match also keeps `types[i]` in range below and means that space is reserved by the
    // type's count, not by the input's.
    if (*length != types.size()) {
      return path.NewErrorf("error decoding tuple; expected %zu items, got %u", types.size(),
                            *length);
    }
    std::vector<Value> elements;
    elements.reserve(types.size());
    for (uint32_t i = 0; i < *length; ++i) {
      ZESTOR_ASSIGN_OR_RETURN(Value element, Decode(types[i], path.WithElementKeyInt(i), depth));
      elements.push_back(std::move(element));
    }
    return internal::BuildDecodedValue(type, std::move(elements), path);
  }

  zestor::Result<Value> DecodeMap(const Type& type, const AttributePath& path, int depth) {
    OVTYPES_READ_OR_RETURN(const std::optional<uint32_t> length, reader_.ReadMapHeader(), path,
                           "error decoding map length");
    if (!length) return NewValue(type, nullptr);
    std::map<std::string, Value> elements;
    for (uint32_t i = 0; i < *length; ++i) {
      OVTYPES_READ_OR_RETURN(std::string key, reader_.ReadString(), path, "error decoding map key");
      ZESTOR_ASSIGN_OR_RETURN(Value element,
                              Decode(type.ElementType(), path.WithElementKeyString(key), depth));
      // The last entry wins for a repeated key. `key` is moved only here, after the path has used
      // it.
      elements.insert_or_assign(std::move(key), std::move(element));
    }
    return internal::BuildDecodedValue(type, std::move(elements), path);
  }

  zestor::Result<Value> DecodeObject(const Type& type, const AttributePath& path, int depth) {
    OVTYPES_READ_OR_RETURN(const std::optional<uint32_t> length, reader_.ReadMapHeader(), path,
                           "error decoding object length");
    if (!length) return NewValue(type, nullptr);
    const std::map<std::string, Type>& types = type.AttributeTypes();
    // Optional attributes must be present as well, as null if need be. Equal counts don't rule out
    // a repeated key: for attributes a and b, the keys a, a pass here, and BuildDecodedValue then
    // reports b as not set.
    if (*length != types.size()) {
      return path.NewErrorf("error decoding object; expected %zu attributes, got %u", types.size(),
                            *length);
    }
    std::map<std::string, Value> attributes;
    for (uint32_t i = 0; i < *length; ++i) {
      OVTYPES_READ_OR_RETURN(std::string key, reader_.ReadString(), path,
                             "error decoding object key");
      const auto it = types.find(key);
      if (it == types.end()) {
        return path.NewErrorf("unknown attribute %s", zestor::Quote(key).c_str());
      }
      ZESTOR_ASSIGN_OR_RETURN(Value attribute,
                              Decode(it->second, path.WithAttributeName(key), depth));
      attributes.insert_or_assign(std::move(key), std::move(attribute));
    }
    // The value's type never carries optional attributes.
    const Type value_type = type.OptionalAttributes().empty() ? type : Object(types);
    return internal::BuildDecodedValue(value_type, std::move(attributes), path);
  }

  // Shared by the whole recursion; after a successful Decode it stands just behind the decoded
  // item.
  MsgPackReader reader_;
  const DecodeLimits limits_;
  // Values decoded so far, composites and the items inside them alike.
  size_t decoded_ = 0;
};

}  // namespace

zestor::Result<Value> ValueFromMsgPack(std::string_view data, const Type& type,
                                       const DecodeLimits& limits) {
  // A new decoder for each call, so the value count starts at zero for each message.
  Decoder decoder(data, limits);
  return decoder.Decode(type, AttributePath(), 0);
}

}  // namespace ovtypes
