/*
 * Converts types to and from their JSON form, where a primitive is a name and any other type is an
 * array that starts with its kind. Writing is a recursive walk that appends to one string. Reading
 * first validates the whole text and then makes one recursive pass, in which all levels share a
 * single decoder and a single count of types. Because the position lives in that decoder, each
 * parsing method must consume exactly its own part, closing bracket included, before it returns.
 */
#include "protocol/ovtypes/json_type.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "protocol/ovtypes/json_decoder.h"
#include "protocol/ovtypes/json_string.h"

namespace ovtypes {
namespace {

// Adds to the caller's string at every level, so nested types need no strings of their own. A list
// of strings gives ["list","string"].
void AppendJSONType(std::string& out, const Type& type) {
  if (!type.IsValid()) {
    // Only a kind pattern's missing parameter gets here; it has no form.
    out += "null";
    return;
  }
  switch (type.Kind()) {
    case TypeKind::kString:
      out += "\"string\"";
      return;
    case TypeKind::kNumber:
      out += "\"number\"";
      return;
    case TypeKind::kBool:
      out += "\"bool\"";
      return;
    case TypeKind::kDynamicPseudoType:
      out += "\"dynamic\"";
      return;
    case TypeKind::kList:
    case TypeKind::kSet:
    case TypeKind::kMap:
      out += type.Kind() == TypeKind::kList  ? "[\"list\","
             : type.Kind() == TypeKind::kSet ? "[\"set\","
                                             : "[\"map\",";
      AppendJSONType(out, type.ElementType());
      out += ']';
      return;
    case TypeKind::kTuple: {
      out += "[\"tuple\",[";
      bool first = true;
      for (const Type& element : type.ElementTypes()) {
        if (!first) out += ',';
        first = false;
        AppendJSONType(out, element);
      }
      out += "]]";
      return;
    }
    case TypeKind::kObject: {
      out += "[\"object\",{";
      bool first = true;
      for (const auto& [name, attribute_type] : type.AttributeTypes()) {
        if (!first) out += ',';
        first = false;
        AppendJSONString(out, name);
        out += ':';
        AppendJSONType(out, attribute_type);
      }
      out += '}';
      // The third part is written only when there are optional attributes, as in
      // ["object",{"a":"string"},["a"]]. The parser likewise accepts two parts or three.
      if (!type.OptionalAttributes().empty()) {
        out += ",[";
        first = true;
        for (const std::string& name : type.OptionalAttributes()) {
          if (!first) out += ',';
          first = false;
          AppendJSONString(out, name);
        }
        out += ']';
      }
      out += ']';
      return;
    }
  }
}

// The JSON kind of a token, for the messages of values that are not of the
// JSON kind a part of the form needs.
const char* JSONKind(const JSONToken& token) {
  switch (token.kind) {
    case JSONToken::Kind::kDelim:
      // Only opening delimiters reach this point: callers first consume a comma or colon, or have
      // seen from More that no closing bracket is next.
      return token.delim == '[' ? "array" : "object";
    case JSONToken::Kind::kString:
      return "string";
    case JSONToken::Kind::kNumber:
      return "number";
    case JSONToken::Kind::kBool:
      return "bool";
    case JSONToken::Kind::kNull:
      break;
  }
  return "null";
}

zestor::Error CannotUnmarshal(const JSONToken& token, const char* into) {
  return zestor::Error::New(
      zestor::Format("json: cannot unmarshal %s into %s", JSONKind(token), into));
}

// The type form parser. It runs over text that has been validated whole, in
// one pass with one decoder, so every byte is read once whatever the nesting;
// the recursion follows the JSON nesting, which validation bounds.
class TypeFormParser {
 public:
  explicit TypeFormParser(std::string_view data) : dec_(data) {}

  // One type form. A nested form starts after its comma or colon.
  zestor::Result<Type> Parse(bool nested) {
    // Counts every form, nested and primitive ones included, before reading it: ["list","string"]
    // counts as two. Exactly the maximum is still accepted.
    if (++types_ > kMaxJSONTypeFormTypes) {
      return zestor::Error::New(
          zestor::Format("exceeded max of %zu types in type description", kMaxJSONTypeFormTypes));
    }
    // Lets a missing part fail with the message about the separator: ["list"] gives "expected
    // comma after array element". For the first element of an array there is nothing to consume
    // and the call just passes.
    if (nested) ZESTOR_RETURN_IF_ERROR(dec_.BeginValue());
    ZESTOR_ASSIGN_OR_RETURN(const JSONToken token, dec_.Token());
    if (token.kind == JSONToken::Kind::kString) return Primitive(token.text, nested);
    if (token.kind != JSONToken::Kind::kDelim) {
      return zestor::Error::New("invalid type description");
    }
    if (token.delim != '[') return zestor::Error::New("invalid complex type description");

    ZESTOR_ASSIGN_OR_RETURN(const JSONToken kind, dec_.Token());
    // An empty array also ends here, since its closing bracket is not a string.
    if (kind.kind != JSONToken::Kind::kString) {
      return zestor::Error::New("invalid complex type kind name");
    }
    Type type;
    if (kind.text == "list" || kind.text == "set" || kind.text == "map") {
      ZESTOR_ASSIGN_OR_RETURN(Type element, Parse(true));
      type = kind.text == "list"  ? List(std::move(element))
             : kind.text == "set" ? Set(std::move(element))
                                  : Map(std::move(element));
    } else if (kind.text == "tuple") {
      ZESTOR_ASSIGN_OR_RETURN(std::vector<Type> elements, ElementTypes());
      type = Tuple(std::move(elements));
    } else if (kind.text == "object") {
      ZESTOR_ASSIGN_OR_RETURN(auto attributes, AttributeTypes());
      std::set<std::string> optional;
      // After the attributes, More sees either a comma, which means that optional names follow, or
      // the closing bracket.
      if (dec_.More()) {
        ZESTOR_ASSIGN_OR_RETURN(optional, OptionalNames());
      }
      type = Object(std::move(attributes), std::move(optional));
    } else {
      return zestor::Error::New("invalid complex type kind name");
    }

    // Token skips a comma by itself, so an extra part is returned as the next token:
    // ["list","string","bool"] yields "bool" here and is refused.
    ZESTOR_ASSIGN_OR_RETURN(const JSONToken close, dec_.Token());
    if (!close.IsDelim(']')) {
      return zestor::Error::New("unexpected extra data in type description");
    }
    return type;
  }

 private:
  zestor::Result<Type> Primitive(const std::string& name, bool nested) {
    Type type;
    if (name == "number") {
      type = NumberType();
    } else if (name == "string") {
      type = StringType();
    } else if (name == "bool") {
      type = BoolType();
    } else if (name == "dynamic") {
      type = DynamicPseudoType();
    } else {
      return zestor::Error::New(
          zestor::Format("invalid primitive type name %s", zestor::Quote(name).c_str()));
    }
    // Only for the outermost form. A nested name may be followed by its parent's comma, which More
    // would take for extra data.
    if (!nested && dec_.More()) {
      return zestor::Error::New("extraneous data after type description");
    }
    return type;
  }

  // A JSON array of type forms (the tuple's element types).
  zestor::Result<std::vector<Type>> ElementTypes() {
    ZESTOR_RETURN_IF_ERROR(dec_.BeginValue());
    ZESTOR_ASSIGN_OR_RETURN(const JSONToken open, dec_.Token());
    if (!open.IsDelim('[')) return CannotUnmarshal(open, "tuple element types");
    std::vector<Type> types;
    while (dec_.More()) {
      ZESTOR_ASSIGN_OR_RETURN(Type type, Parse(true));
      types.push_back(std::move(type));
    }
    // Consumes the closing bracket on which More stopped, so that the caller goes on right after
    // the array.
    ZESTOR_RETURN_IF_ERROR(dec_.Token().error());
    return types;
  }

  // A JSON object of attribute name to type form; a repeated name keeps its
  // last type.
  zestor::Result<std::map<std::string, Type>> AttributeTypes() {
    ZESTOR_RETURN_IF_ERROR(dec_.BeginValue());
    ZESTOR_ASSIGN_OR_RETURN(const JSONToken open, dec_.Token());
    if (!open.IsDelim('{')) return CannotUnmarshal(open, "object attribute types");
    std::map<std::string, Type> types;
    while (dec_.More()) {
      // Token is called without BeginValue because a key is not a value; BeginValue would fail in
      // this state. Token also takes the comma before later keys.
      ZESTOR_ASSIGN_OR_RETURN(JSONToken key, dec_.Token());
      ZESTOR_ASSIGN_OR_RETURN(Type type, Parse(true));
      // A plain insert would keep the first type. With "a" given as "string" and then as "bool",
      // the result is bool.
      types.insert_or_assign(std::move(key.text), std::move(type));
    }
    ZESTOR_RETURN_IF_ERROR(dec_.Token().error());
    return types;
  }

  // A JSON array of strings (the optional attribute names).
  zestor::Result<std::set<std::string>> OptionalNames() {
    ZESTOR_RETURN_IF_ERROR(dec_.BeginValue());
    ZESTOR_ASSIGN_OR_RETURN(const JSONToken open, dec_.Token());
    if (!open.IsDelim('[')) return CannotUnmarshal(open, "optional attribute names");
    std::set<std::string> names;
    while (dec_.More()) {
      ZESTOR_RETURN_IF_ERROR(dec_.BeginValue());
      ZESTOR_ASSIGN_OR_RETURN(JSONToken name, dec_.Token());
      if (name.kind != JSONToken::Kind::kString) {
        return CannotUnmarshal(name, "optional attribute name");
      }
      // A name listed twice is kept once, without an error.
      names.insert(std::move(name.text));
    }
    ZESTOR_RETURN_IF_ERROR(dec_.Token().error());
    return names;
  }

  // Shared by all levels of the recursion, so a nested Parse leaves it where its parent has to
  // continue.
  JSONDecoder dec_;
  // Types parsed so far.
  size_t types_ = 0;
};

}  // namespace

std::string Type::MarshalJSON() const {
  std::string out;
  AppendJSONType(out, *this);
  return out;
}

zestor::Result<Type> ParseJSONType(std::string_view data) {
  // Must come first: it bounds the nesting, and so the recursion, and it catches text after a
  // complex form. Parse stops at the closing bracket and would not notice the x in
  // ["list","string"] x.
  ZESTOR_RETURN_IF_ERROR(ValidateJSON(data));
  return TypeFormParser(data).Parse(false);
}

zestor::Error jsonType::UnmarshalJSON(std::string_view data) {
  // A JSON null is not treated as an absent type; the parser refuses it with "invalid type
  // description".
  ZESTOR_ASSIGN_OR_RETURN(type, ParseJSONType(data));
  return {};
}

}  // namespace ovtypes
