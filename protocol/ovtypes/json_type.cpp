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

zestor::Result<Type> ParseTypeValue(std::string_view raw);

// A JSON array of type forms (the tuple's element types).
zestor::Result<std::vector<Type>> ParseTypeList(std::string_view raw) {
  JSONDecoder dec(raw);
  ZESTOR_ASSIGN_OR_RETURN(const JSONToken open, dec.Token());
  if (!open.IsDelim('[')) return CannotUnmarshal(open, "tuple element types");
  std::vector<Type> types;
  while (dec.More()) {
    ZESTOR_ASSIGN_OR_RETURN(const std::string_view element, dec.RawValue());
    ZESTOR_ASSIGN_OR_RETURN(Type type, ParseTypeValue(element));
    types.push_back(std::move(type));
  }
  return types;
}

// A JSON object of attribute name to type form; a repeated name keeps its
// last type.
zestor::Result<std::map<std::string, Type>> ParseAttributeTypes(std::string_view raw) {
  JSONDecoder dec(raw);
  ZESTOR_ASSIGN_OR_RETURN(const JSONToken open, dec.Token());
  if (!open.IsDelim('{')) return CannotUnmarshal(open, "object attribute types");
  std::map<std::string, Type> types;
  while (dec.More()) {
    ZESTOR_ASSIGN_OR_RETURN(JSONToken key, dec.Token());
    ZESTOR_ASSIGN_OR_RETURN(const std::string_view element, dec.RawValue());
    ZESTOR_ASSIGN_OR_RETURN(Type type, ParseTypeValue(element));
    types.insert_or_assign(std::move(key.text), std::move(type));
  }
  return types;
}

// A JSON array of strings (the optional attribute names).
zestor::Result<std::set<std::string>> ParseOptionalNames(std::string_view raw) {
  JSONDecoder dec(raw);
  ZESTOR_ASSIGN_OR_RETURN(const JSONToken open, dec.Token());
  if (!open.IsDelim('[')) return CannotUnmarshal(open, "optional attribute names");
  std::set<std::string> names;
  while (dec.More()) {
    ZESTOR_ASSIGN_OR_RETURN(const std::string_view element, dec.RawValue());
    JSONDecoder name_dec(element);
    ZESTOR_ASSIGN_OR_RETURN(JSONToken name, name_dec.Token());
    if (name.kind != JSONToken::Kind::kString) {
      return CannotUnmarshal(name, "optional attribute name");
    }
    names.insert(std::move(name.text));
  }
  return names;
}

// Parses one validated JSON value as a type form. Each nested form is parsed
// from its own raw bytes, so the recursion follows the JSON nesting, which
// validation bounds.
zestor::Result<Type> ParseTypeValue(std::string_view raw) {
  JSONDecoder dec(raw);
  ZESTOR_ASSIGN_OR_RETURN(JSONToken token, dec.Token());
  if (token.kind == JSONToken::Kind::kString) {
    Type type;
    if (token.text == "number") {
      type = NumberType();
    } else if (token.text == "string") {
      type = StringType();
    } else if (token.text == "bool") {
      type = BoolType();
    } else if (token.text == "dynamic") {
      type = DynamicPseudoType();
    } else {
      return zestor::Error::New(
          zestor::Format("invalid primitive type name %s", zestor::Quote(token.text).c_str()));
    }
    if (dec.More()) return zestor::Error::New("extraneous data after type description");
    return type;
  }
  if (token.kind != JSONToken::Kind::kDelim) {
    return zestor::Error::New("invalid type description");
  }
  if (token.delim != '[') return zestor::Error::New("invalid complex type description");

  ZESTOR_ASSIGN_OR_RETURN(const JSONToken kind, dec.Token());
  if (kind.kind != JSONToken::Kind::kString) {
    return zestor::Error::New("invalid complex type kind name");
  }
  Type type;
  if (kind.text == "list" || kind.text == "set" || kind.text == "map") {
    ZESTOR_ASSIGN_OR_RETURN(const std::string_view element_raw, dec.RawValue());
    ZESTOR_ASSIGN_OR_RETURN(Type element, ParseTypeValue(element_raw));
    type = kind.text == "list"  ? List(std::move(element))
           : kind.text == "set" ? Set(std::move(element))
                                : Map(std::move(element));
  } else if (kind.text == "tuple") {
    ZESTOR_ASSIGN_OR_RETURN(const std::string_view elements_raw, dec.RawValue());
    ZESTOR_ASSIGN_OR_RETURN(std::vector<Type> elements, ParseTypeList(elements_raw));
    type = Tuple(std::move(elements));
  } else if (kind.text == "object") {
    ZESTOR_ASSIGN_OR_RETURN(const std::string_view attributes_raw, dec.RawValue());
    ZESTOR_ASSIGN_OR_RETURN(auto attributes, ParseAttributeTypes(attributes_raw));
    std::set<std::string> optional;
    if (dec.More()) {
      ZESTOR_ASSIGN_OR_RETURN(const std::string_view optional_raw, dec.RawValue());
      ZESTOR_ASSIGN_OR_RETURN(optional, ParseOptionalNames(optional_raw));
    }
    type = Object(std::move(attributes), std::move(optional));
  } else {
    return zestor::Error::New("invalid complex type kind name");
  }

  ZESTOR_ASSIGN_OR_RETURN(const JSONToken close, dec.Token());
  if (!close.IsDelim(']') || dec.More()) {
    return zestor::Error::New("unexpected extra data in type description");
  }
  return type;
}

}  // namespace

std::string Type::MarshalJSON() const {
  std::string out;
  AppendJSONType(out, *this);
  return out;
}

zestor::Result<Type> ParseJSONType(std::string_view data) {
  ZESTOR_RETURN_IF_ERROR(ValidateJSON(data));
  return ParseTypeValue(data);
}

zestor::Error jsonType::UnmarshalJSON(std::string_view data) {
  ZESTOR_ASSIGN_OR_RETURN(type, ParseJSONType(data));
  return {};
}

}  // namespace ovtypes
