/*
 * Decodes JSON text into typed values by recursive descent, led by the expected type rather than
 * by the shape of the text. jsonUnmarshal sets up one Reader and a decoder over the whole input;
 * Read takes the first token and picks a method by the type's kind. The composite methods hand
 * their parts to ReadElement, or for a dynamic value straight to Read, with the part's own type
 * and a depth one greater. The counts of values and of dynamic levels live in the Reader and are
 * shared by the whole recursion. The first error ends the decoding and carries the attribute path
 * where it arose.
 */
#include "protocol/ovtypes/json_value_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "protocol/ovtypes/json_decoder.h"
#include "protocol/ovtypes/json_type.h"
#include "protocol/ovtypes/msgpack_json_decoded_value.h"
#include "protocol/ovtypes/payload.h"

namespace ovtypes {
namespace {

// "prefix: <cause>" at `path`.
zestor::Error WrapAt(const AttributePath& path, const char* prefix, zestor::Error cause) {
  return path.NewError(zestor::Error::WrapPrefix(prefix, std::move(cause)));
}

// The token is shown in quoted form: a number `7` appears as "7" in double quotes, a bracket as
// '[' in single quotes.
zestor::Error InvalidJSON(const AttributePath& path, char expected, const JSONToken& got) {
  return path.NewErrorf("invalid JSON, expected '%c', got %s", expected, got.Quoted().c_str());
}

// Names the token by its kind and not by its text: `2` read as a bool is reported as json.Number,
// and an opening bracket as json.Delim.
zestor::Error Unsupported(const AttributePath& path, const JSONToken& token, const Type& type) {
  return path.NewErrorf("unsupported type %s sent as %s", token.KindName(), type.String().c_str());
}

// The reader works on one decoder per validated region. The text as a whole
// is read lazily (what follows the first value is ignored), so at the top
// every element is first taken as a raw value and validated whole: a syntax
// fault anywhere inside an element is reported at that element, before the
// element is decoded. Inside a validated element a single decoder reads
// straight through, so nesting does not make the reader scan bytes again; only
// a dynamic value, whose type may follow it, is read once more.
class Reader {
 public:
  Reader(const ValueFromJSONOpts& opts, const DecodeLimits& limits)
      : opts_(opts), limits_(limits) {}

  // Reads the value at the decoder's position. `trusted`: the value lies in
  // validated text.
  zestor::Result<Value> Read(JSONDecoder& dec, bool trusted, const Type& type,
                             const AttributePath& path, int depth) {
    // The absent type (or a kind pattern's missing parameter) has no values.
    if (!type.IsValid()) return path.NewErrorf("unknown type %s", type.String().c_str());
    // Counted before the token is read, so nulls count like other values. With a limit of 4, a
    // list of three strings just fits (1 + 3), and a fourth string fails at its own path.
    ZESTOR_RETURN_IF_ERROR(CountValues(1, path));
    zestor::Result<JSONToken> first = dec.Token();
    if (!first.ok()) return WrapAt(path, "error reading token", first.error());
    // Null is settled before the kind is looked at, which makes it valid for composites as well.
    // It also skips the depth check below, as do the three primitive kinds.
    if (first->kind == JSONToken::Kind::kNull) return NewValue(type, nullptr);
    switch (type.Kind()) {
      case TypeKind::kString:
        return ReadString(*first, type, path);
      case TypeKind::kNumber:
        return ReadNumber(*first, type, path);
      case TypeKind::kBool:
        return ReadBool(*first, type, path);
      default:
        break;
    }
    // The outermost value has depth 0, so a composite may have at most kMaxJSONNestingDepth - 1
    // others around it. A primitive inside the deepest permitted composite is still read, since it
    // has returned above.
    if (depth >= kMaxJSONNestingDepth) {
      return path.NewErrorf("exceeded max depth of %d nested values", kMaxJSONNestingDepth);
    }
    // Holds references to this call's `first` and `path`, so it must not outlive the call. The
    // depth stored is that of the parts to be read, one more than this value's own.
    const Composite at{dec, trusted, *first, path, depth + 1};
    switch (type.Kind()) {
      case TypeKind::kDynamicPseudoType:
        return ReadDynamic(at);
      case TypeKind::kList:
      case TypeKind::kSet:
        return ReadListOrSet(at, type);
      case TypeKind::kMap:
        return ReadMap(at, type);
      case TypeKind::kTuple:
        return ReadTuple(at, type);
      case TypeKind::kObject:
        return ReadObject(at, type);
      default:
        break;
    }
    return path.NewErrorf("unknown type %s", type.String().c_str());
  }

 private:
  // Counts `n` more values built, failing beyond the limit.
  zestor::Error CountValues(size_t n, const AttributePath& path) {
    // The count never goes down. A value that a repeated key later replaces stays counted:
    // `{"k":1,"k":2}` read as a map counts three values, the map and both numbers.
    decoded_ += n;
    if (decoded_ > limits_.max_values) {
      return path.NewErrorf("exceeded max of %zu decoded values", limits_.max_values);
    }
    return {};
  }

  // A number sent for a string keeps its literal text: `1.50e3` becomes the string "1.50e3" and is
  // not normalized.
  static zestor::Result<Value> ReadString(const JSONToken& token, const Type& type,
                                          const AttributePath& path) {
    switch (token.kind) {
      case JSONToken::Kind::kString:
      case JSONToken::Kind::kNumber:
        return NewValue(type, token.text);
      case JSONToken::Kind::kBool:
        return NewValue(type, std::string(token.boolean ? "true" : "false"));
      default:
        return Unsupported(path, token, type);
    }
  }

  // Strings are accepted as well as number literals, and both go through the same parser on their
  // text. This admits values that JSON has no literal for, such as "-Inf".
  static zestor::Result<Value> ReadNumber(const JSONToken& token, const Type& type,
                                          const AttributePath& path) {
    if (token.kind != JSONToken::Kind::kNumber && token.kind != JSONToken::Kind::kString) {
      return Unsupported(path, token, type);
    }
    zestor::Result<Number> number = Number::Parse(token.text);
    if (!number.ok()) return WrapAt(path, "error parsing number", number.error());
    return NewValue(type, std::move(number).value());
  }

  static zestor::Result<Value> ReadBool(const JSONToken& token, const Type& type,
                                        const AttributePath& path) {
    switch (token.kind) {
      case JSONToken::Kind::kBool:
        return NewValue(type, token.boolean);
      case JSONToken::Kind::kNumber:
        // The literal's text is compared, not its numeric value, so `1.0` is refused although it
        // equals 1.
        if (token.text == "0" || token.text == "1") return NewValue(type, token.text == "1");
        break;
      case JSONToken::Kind::kString: {
        if (token.text == "true" || token.text == "1") return NewValue(type, true);
        if (token.text == "false" || token.text == "0") return NewValue(type, false);
        // Lowercasing serves only to choose a more helpful message. The accepted spellings have
        // returned already, so "True" or "FALSE" ends in an error either way.
        std::string lower = token.text;
        for (char& c : lower) {
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (lower == "true") {
          return path.NewErrorf("to convert from string, use lowercase \"true\"");
        }
        if (lower == "false") {
          return path.NewErrorf("to convert from string, use lowercase \"false\"");
        }
        break;
      }
      default:
        break;
    }
    // Reached by numbers other than `0` and `1`, by strings that are no spelling of a bool, and by
    // brackets.
    return Unsupported(path, token, type);
  }

  // A composite being read: its decoder, whether its text is validated, its
  // first token (already read), its path and nesting depth.
  struct Composite {
    JSONDecoder& dec;
    bool trusted;
    const JSONToken& first;
    const AttributePath& path;
    int depth;
  };

  // Opens a composite: the first token must be `open`.
  static zestor::Error Open(const Composite& at, char open) {
    // Nothing is consumed here: Read has already taken the token to look for null.
    if (!at.first.IsDelim(open)) return InvalidJSON(at.path, open, at.first);
    return {};
  }

  // Reads the next element (after its comma or colon) against `type` at `path`.
  zestor::Result<Value> ReadElement(const Composite& at, const Type& type,
                                    const AttributePath& path) {
    // An enclosing raw value has already been checked as a whole, so the same decoder carries on
    // into the element without scanning it beforehand.
    if (at.trusted) {
      if (zestor::Error err = at.dec.BeginValue()) {
        return WrapAt(path, "error decoding value", err);
      }
      return Read(at.dec, true, type, path, at.depth);
    }
    // Taking the raw text first puts syntax faults ahead of type faults. For `[["a", x]]` against
    // a list of lists of numbers, the stray `x` is reported at element 0, and "a" is never tried
    // as a number.
    zestor::Result<std::string_view> raw = at.dec.RawValue();
    if (!raw.ok()) return WrapAt(path, "error decoding value", raw.error());
    JSONDecoder element(*raw);
    // The element's text is now validated, so everything below it is read as trusted and takes the
    // direct branch above.
    return Read(element, true, type, path, at.depth);
  }

  // Closes a composite: the next token must be `close`.
  static zestor::Error Close(JSONDecoder& dec, char close, const AttributePath& path) {
    // The loops stop when More finds no further element, which also happens when the text runs
    // out. Reading the bracket tells the two apart: `[1` fails here with an unexpected end of
    // input.
    zestor::Result<JSONToken> token = dec.Token();
    if (!token.ok()) return WrapAt(path, "error reading token", token.error());
    if (!token->IsDelim(close)) return InvalidJSON(path, close, *token);
    return {};
  }

  // Reads an object with the keys "type" and "value" in either order. The value is kept as raw
  // text until the closing brace, because it cannot be decoded before its type is known. The
  // result is the inner value with its concrete type; no wrapper remains around it.
  zestor::Result<Value> ReadDynamic(const Composite& at) {
    const AttributePath& path = at.path;
    // The counter holds the dynamic values around this one. The outermost sees 0 and the eighth
    // sees 7; a ninth sees 8 and is refused.
    if (dynamic_levels_ >= kMaxJSONDynamicNesting) {
      return path.NewErrorf("exceeded max depth of %d nested dynamically-typed values",
                            kMaxJSONDynamicNesting);
    }
    ZESTOR_RETURN_IF_ERROR(Open(at, '{'));
    std::optional<Type> type;
    std::optional<std::string_view> value;
    while (at.dec.More()) {
      zestor::Result<JSONToken> key = at.dec.Token();
      if (!key.ok()) return WrapAt(path, "error reading token", key.error());
      if (key->kind != JSONToken::Kind::kString) {
        return path.NewErrorf("expected key to be a string, got %s", key->KindName());
      }
      // The raw value is taken before the key is judged, so malformed text after an unknown key is
      // reported as a syntax error rather than as an invalid key.
      zestor::Result<std::string_view> raw = at.dec.RawValue();
      if (!raw.ok()) return WrapAt(path, "error decoding value", raw.error());
      // When a key is repeated the last one wins, for the type as for the value. A type that is
      // replaced later must still parse, since it is parsed as soon as it is met.
      if (key->text == "type") {
        zestor::Result<Type> parsed = ParseJSONType(*raw);
        if (!parsed.ok()) return WrapAt(path, "error decoding type information", parsed.error());
        type = std::move(parsed).value();
      } else if (key->text == "value") {
        value = *raw;
      } else {
        return path.NewErrorf("invalid key %s in dynamically-typed value",
                              zestor::Quote(key->text).c_str());
      }
    }
    ZESTOR_RETURN_IF_ERROR(Close(at.dec, '}', path));
    if (!type) return path.NewErrorf("missing type in dynamically-typed value");
    if (!value) return path.NewErrorf("missing value in dynamically-typed value");
    // RawValue has validated this text, so it is read as trusted even when the dynamic value
    // itself was not.
    JSONDecoder value_dec(*value);
    // Raised only while the inner value is read, so neighbours in a list do not add up. Failures
    // come back as results, so the counter is lowered on that path too. No path step is added:
    // errors inside are reported at the dynamic value's own path.
    ++dynamic_levels_;
    zestor::Result<Value> decoded = Read(value_dec, true, *type, path, at.depth);
    --dynamic_levels_;
    return decoded;
  }

  // Lists and sets share one reader and differ in the paths of their elements and in the type
  // built. Elements keep their order, and repeated set elements are not removed here.
  zestor::Result<Value> ReadListOrSet(const Composite& at, const Type& type) {
    const AttributePath& path = at.path;
    const bool is_set = type.Kind() == TypeKind::kSet;
    const Type& element_type = type.ElementType();
    // A kind pattern has no element type to decode against (or to name in paths).
    if (!element_type.IsValid()) return path.NewErrorf("unknown type %s", type.String().c_str());
    ZESTOR_RETURN_IF_ERROR(Open(at, '['));
    std::vector<Value> elements;
    int64_t index = 0;
    while (at.dec.More()) {
      // Set elements have no index, so an unknown value of the element type stands in the path.
      // Errors in different elements of one set therefore show the same step.
      const AttributePath inner =
          is_set ? path.WithElementKeyValue(NewValue(element_type, UnknownValue))
                 : path.WithElementKeyInt(index);
      ++index;
      ZESTOR_ASSIGN_OR_RETURN(Value element, ReadElement(at, element_type, inner));
      elements.push_back(std::move(element));
    }
    ZESTOR_RETURN_IF_ERROR(Close(at.dec, ']', path));
    Type result_type = type;
    // Elements of a dynamic type come back with concrete types, which must agree:
    // `[{"type":"bool","value":true}]` becomes a list of bool, while a string beside a number
    // fails. An empty list stays a list of dynamic. This applies only where the element type is
    // itself dynamic; a list of lists of dynamic keeps its declared type here.
    if (element_type.Kind() == TypeKind::kDynamicPseudoType) {
      zestor::Result<Type> common = TypeFromElements(elements);
      if (!common.ok()) return WrapAt(path, "invalid elements for list", common.error());
      if (!common->Equal(element_type)) {
        result_type = is_set ? Set(std::move(common).value()) : List(std::move(common).value());
      }
    }
    return internal::BuildDecodedValue(result_type, std::move(elements), path);
  }

  // Unlike lists, a map passes its type on unchanged, even when the element type is dynamic.
  zestor::Result<Value> ReadMap(const Composite& at, const Type& type) {
    const AttributePath& path = at.path;
    const Type& element_type = type.ElementType();
    // A kind pattern has no element type to decode against (or to name in paths).
    if (!element_type.IsValid()) return path.NewErrorf("unknown type %s", type.String().c_str());
    ZESTOR_RETURN_IF_ERROR(Open(at, '{'));
    std::map<std::string, Value> elements;
    while (at.dec.More()) {
      // Before the key is read there is no name to put in the path, so errors about the key itself
      // use an unknown value of the element type as the step.
      const AttributePath key_path = path.WithElementKeyValue(NewValue(element_type, UnknownValue));
      zestor::Result<JSONToken> key = at.dec.Token();
      if (!key.ok()) return WrapAt(key_path, "error reading token", key.error());
      if (key->kind != JSONToken::Kind::kString) {
        return key_path.NewErrorf("expected map key to be a string, got %s", key->KindName());
      }
      const AttributePath inner = path.WithElementKeyString(key->text);
      ZESTOR_ASSIGN_OR_RETURN(Value element, ReadElement(at, element_type, inner));
      // A repeated key keeps its last value. The earlier one has been decoded by then, so a fault
      // in it still fails the whole map.
      elements.insert_or_assign(std::move(key->text), std::move(element));
    }
    ZESTOR_RETURN_IF_ERROR(Close(at.dec, '}', path));
    return internal::BuildDecodedValue(type, std::move(elements), path);
  }

  // Each position has its own type. The number of elements read so far serves as the index of the
  // next, both in the type list and in the path.
  zestor::Result<Value> ReadTuple(const Composite& at, const Type& type) {
    const AttributePath& path = at.path;
    const std::vector<Type>& types = type.ElementTypes();
    ZESTOR_RETURN_IF_ERROR(Open(at, '['));
    std::vector<Value> elements;
    while (at.dec.More()) {
      // Must come before the element is read, as it keeps the index below within `types`. `[1,2]`
      // against one type fails here without the `2` being decoded.
      if (elements.size() >= types.size()) {
        return path.NewErrorf("too many tuple elements (only have types for %zu)", types.size());
      }
      const AttributePath inner = path.WithElementKeyInt(static_cast<int64_t>(elements.size()));
      ZESTOR_ASSIGN_OR_RETURN(Value element, ReadElement(at, types[elements.size()], inner));
      elements.push_back(std::move(element));
    }
    ZESTOR_RETURN_IF_ERROR(Close(at.dec, ']', path));
    // Too few elements can be noticed only after the closing bracket. The error is reported at the
    // tuple, since no element exists to point at.
    if (elements.size() != types.size()) {
      return path.NewErrorf("not enough tuple elements (only have %zu, have types for %zu)",
                            elements.size(), types.size());
    }
    return internal::BuildDecodedValue(type, std::move(elements), path);
  }

  // Reads the attributes present in the text, then fills in a null for each one the type has and
  // the text lacks.
  zestor::Result<Value> ReadObject(const Composite& at, const Type& type) {
    const AttributePath& path = at.path;
    const std::map<std::string, Type>& types = type.AttributeTypes();
    ZESTOR_RETURN_IF_ERROR(Open(at, '{'));
    std::map<std::string, Value> attributes;
    while (at.dec.More()) {
      zestor::Result<JSONToken> key = at.dec.Token();
      if (!key.ok()) return WrapAt(path, "error reading object attribute key token", key.error());
      if (key->kind != JSONToken::Kind::kString) {
        return path.NewErrorf("object attribute key was %s with value %s, not string",
                              key->KindName(), key->Quoted().c_str());
      }
      const AttributePath inner = path.WithAttributeName(key->text);
      const auto it = types.find(key->text);
      if (it == types.end()) {
        // An unknown name is refused before its value is looked at, so `{"z":}` reports the
        // attribute and not the syntax. When such names are ignored, the value must still be well
        // formed, but it is not counted as a decoded value.
        if (!opts_.IgnoreUndefinedAttributes) {
          return inner.NewErrorf("unsupported attribute %s", zestor::Quote(key->text).c_str());
        }
        // Read and drop the value.
        zestor::Result<std::string_view> raw = at.dec.RawValue();
        if (!raw.ok()) return WrapAt(inner, "error decoding value", raw.error());
        continue;
      }
      ZESTOR_ASSIGN_OR_RETURN(Value attribute, ReadElement(at, it->second, inner));
      attributes.insert_or_assign(std::move(key->text), std::move(attribute));
    }
    ZESTOR_RETURN_IF_ERROR(Close(at.dec, '}', path));
    // The nulls are counted before they are built. `attributes` holds only names found in `types`,
    // so the difference is the number missing: `{}` against three attributes adds 3 to the
    // object's own 1. The `min` keeps the unsigned subtraction from wrapping.
    ZESTOR_RETURN_IF_ERROR(
        CountValues(types.size() - std::min(types.size(), attributes.size()), path));
    for (const auto& [name, attribute_type] : types) {
      if (!attributes.contains(name)) attributes.emplace(name, NewValue(attribute_type, nullptr));
    }
    // The value's type never carries optional attributes.
    const Type value_type = type.OptionalAttributes().empty() ? type : Object(types);
    return internal::BuildDecodedValue(value_type, std::move(attributes), path);
  }

  // A reference to the caller's options, which must outlive the reader; the limits are copied.
  const ValueFromJSONOpts& opts_;
  const DecodeLimits limits_;
  // Dynamically-typed values enclosing the one being read.
  int dynamic_levels_ = 0;
  // Values built so far.
  size_t decoded_ = 0;
};

}  // namespace

// A fresh Reader for each call starts both counters at zero. The text is passed as not validated,
// so a type mismatch on the first token is found before faults further on: `[` read as a string is
// an unsupported type, not an unexpected end.
zestor::Result<Value> jsonUnmarshal(std::string_view data, const Type& type,
                                    const AttributePath& path, const ValueFromJSONOpts& opts,
                                    const DecodeLimits& limits) {
  Reader reader(opts, limits);
  JSONDecoder dec(data);
  return reader.Read(dec, false, type, path, 0);
}

}  // namespace ovtypes
