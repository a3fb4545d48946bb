/*
 * Turns one JSON argument into the JSON text the host would pass on for a parameter's type, or
 * into the message with which it would refuse it. ConvertAsHost validates the text, ReadNode reads
 * it into a tree of Node values, and Convert walks that tree alongside the type, recursing through
 * ToList and ToMap. Output is appended to one shared string as the walk proceeds, so a refusal can
 * leave a partial text behind, which ConvertAsHost clears. A failed Result means that the text
 * could not be read; a set Refusal means that a readable value does not fit the type.
 */
#include "tools/zestor-call/host_conversion.h"

#include <map>
#include <vector>

#include "common/error.h"
#include "common/text.h"
#include "protocol/ovtypes/json_decoder.h"
#include "protocol/ovtypes/json_string.h"
#include "protocol/ovtypes/number.h"

namespace zestor::call {
namespace {

// One JSON value read whole: map members are judged in key order, as the
// host's objects hold them, so the whole object is read before converting.
struct Node {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  // The default is a JSON null, so ReadNode can return a fresh Node as it stands for a null token.
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // kNumber: the literal; kString: the unescaped text
  std::vector<Node> elements;
  std::map<std::string, Node> members;  // a repeated key: the last one wins
};

// Reads the value whose first token is next. The text is validated first,
// so nesting is bounded by the decoder's depth limit.
zestor::Result<Node> ReadNode(ovtypes::JSONDecoder& decoder) {
  // Consumes exactly one value, nested ones included, so that on return the decoder stands just
  // behind it and the caller's loop can go on with the next element or key.
  ZESTOR_ASSIGN_OR_RETURN(ovtypes::JSONToken token, decoder.Token());
  Node node;
  switch (token.kind) {
    case ovtypes::JSONToken::Kind::kNull:
      return node;
    case ovtypes::JSONToken::Kind::kBool:
      node.kind = Node::Kind::kBool;
      node.boolean = token.boolean;
      return node;
    case ovtypes::JSONToken::Kind::kNumber:
      node.kind = Node::Kind::kNumber;
      node.text = std::move(token.text);
      return node;
    case ovtypes::JSONToken::Kind::kString:
      node.kind = Node::Kind::kString;
      node.text = std::move(token.text);
      return node;
    case ovtypes::JSONToken::Kind::kDelim:
      break;
  }
  if (token.IsDelim('[')) {
    node.kind = Node::Kind::kArray;
    while (decoder.More()) {
      ZESTOR_ASSIGN_OR_RETURN(Node element, ReadNode(decoder));
      node.elements.push_back(std::move(element));
    }
  } else if (token.IsDelim('{')) {
    node.kind = Node::Kind::kObject;
    while (decoder.More()) {
      ZESTOR_ASSIGN_OR_RETURN(ovtypes::JSONToken key, decoder.Token());
      ZESTOR_ASSIGN_OR_RETURN(Node member, ReadNode(decoder));
      // For {"a":1,"a":2} this leaves 2; a plain insert would keep the first value.
      node.members.insert_or_assign(key.text, std::move(member));
    }
  } else {
    return zestor::Error::New("unexpected JSON delimiter " + token.Quoted());
  }
  // More() stops in front of the closing bracket without taking it. It must be consumed here, or
  // the enclosing array or object would meet it where it expects its own next token.
  ZESTOR_ASSIGN_OR_RETURN(ovtypes::JSONToken end, decoder.Token());
  (void)end;
  return node;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves `i` past a run of digits; false when there is none.
bool SkipDigits(std::string_view s, size_t& i) {
  const size_t begin = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i > begin;
}

// The JSON number literal of a string that reads as a plain decimal number:
// [+-]digits[.digits][(e|E)[+-]digits]. The literal drops a plus sign and
// leading zeros, which JSON does not allow; the value is the same.
std::optional<std::string> DecimalLiteral(std::string_view s) {
  // Traced for "-00.5": the sign moves i to 1, the integer part is "00", and the rest from index 3
  // is ".5". The zeros shrink to "0" and the result is "-0.5". For "+007e2" the parts are "007"
  // and "e2", giving "7e2".
  size_t i = 0;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const size_t integer_begin = i;
  if (!SkipDigits(s, i)) return std::nullopt;
  std::string_view integer = s.substr(integer_begin, i - integer_begin);
  const size_t rest_begin = i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!SkipDigits(s, i)) return std::nullopt;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!SkipDigits(s, i)) return std::nullopt;
  }
  // Characters left over mean that the string is no plain number: "0x10" stops at the x and "10 "
  // at the blank.
  if (i != s.size()) return std::nullopt;
  const size_t significant = integer.find_first_not_of('0');
  // An integer part of nothing but zeros has no significant digit, yet JSON needs one digit before
  // the point or exponent, so a single zero stays.
  integer = significant == std::string_view::npos ? "0" : integer.substr(significant);
  std::string literal = negative ? "-" : "";
  literal += integer;
  literal += s.substr(rest_begin);
  return literal;
}

// The type's name in the host's refusals: "string", "list of string".
std::string HostTypeName(const ovtypes::Type& type) {
  // Element types are named recursively, so a list of maps of strings reads "list of map of
  // string".
  switch (type.Kind()) {
    case ovtypes::TypeKind::kString:
      return "string";
    case ovtypes::TypeKind::kNumber:
      return "number";
    case ovtypes::TypeKind::kBool:
      return "bool";
    case ovtypes::TypeKind::kList:
      return "list of " + HostTypeName(type.ElementType());
    case ovtypes::TypeKind::kSet:
      return "set of " + HostTypeName(type.ElementType());
    case ovtypes::TypeKind::kMap:
      return "map of " + HostTypeName(type.ElementType());
    default:
      return type.String();
  }
}

std::string Lowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A refusal message, or none when the value converted.
using Refusal = std::optional<std::string>;

// Appends `node`, the value as it arrived, to `out` unchanged.
void AppendUnchanged(const Node& node, std::string& out) {
  // The value is kept, not the spelling of the text: it is rebuilt from the tree, so blanks
  // disappear, keys come out sorted and a repeated key appears once. Numbers keep their literal.
  switch (node.kind) {
    case Node::Kind::kNull:
      out += "null";
      return;
    case Node::Kind::kBool:
      out += node.boolean ? "true" : "false";
      return;
    case Node::Kind::kNumber:
      out += node.text;
      return;
    case Node::Kind::kString:
      ovtypes::AppendJSONString(out, node.text);
      return;
    case Node::Kind::kArray: {
      out += '[';
      const char* separator = "";
      for (const Node& element : node.elements) {
        out += separator;
        AppendUnchanged(element, out);
        separator = ",";
      }
      out += ']';
      return;
    }
    case Node::Kind::kObject: {
      out += '{';
      const char* separator = "";
      for (const auto& [key, member] : node.members) {
        out += separator;
        ovtypes::AppendJSONString(out, key);
        out += ':';
        AppendUnchanged(member, out);
        separator = ",";
      }
      out += '}';
      return;
    }
  }
}

// Declared ahead because ToList and ToMap call Convert for their elements, while Convert calls
// them.
zestor::Result<Refusal> Convert(const Node& node, const ovtypes::Type& type, std::string& out);

zestor::Result<Refusal> ToString(const Node& node, std::string& out) {
  // Convert handles null before it comes here, so the default case is left with arrays and
  // objects.
  switch (node.kind) {
    case Node::Kind::kString:
      ovtypes::AppendJSONString(out, node.text);
      return Refusal();
    case Node::Kind::kBool:
      ovtypes::AppendJSONString(out, node.boolean ? "true" : "false");
      return Refusal();
    case Node::Kind::kNumber: {
      // The literal read at the host's precision, written back as plain
      // decimal: exact for every literal of up to 154 significant digits.
      ZESTOR_ASSIGN_OR_RETURN(ovtypes::Number number, ovtypes::Number::Parse(node.text));
      ovtypes::AppendJSONString(out, number.ShortestDecimal());
      return Refusal();
    }
    default:
      return Refusal("string required");
  }
}

zestor::Result<Refusal> ToNumber(const Node& node, std::string& out) {
  switch (node.kind) {
    case Node::Kind::kNumber:
      // The literal is copied without being parsed, so 1e400 or a very long integer loses no
      // precision.
      out += node.text;
      return Refusal();
    case Node::Kind::kString: {
      std::optional<std::string> literal = DecimalLiteral(node.text);
      // The wording differs from the default case on purpose of the rule: a string of the wrong
      // form gets "a number is required", a value of the wrong kind "number required".
      if (!literal) return Refusal("a number is required");
      out += *literal;
      return Refusal();
    }
    default:
      return Refusal("number required");
  }
}

zestor::Result<Refusal> ToBool(const Node& node, std::string& out) {
  switch (node.kind) {
    case Node::Kind::kBool:
      out += node.boolean ? "true" : "false";
      return Refusal();
    case Node::Kind::kString: {
      if (node.text == "true" || node.text == "1") {
        out += "true";
        return Refusal();
      }
      if (node.text == "false" || node.text == "0") {
        out += "false";
        return Refusal();
      }
      // Lowercasing serves the hint alone. The exact spellings have returned above, so "TRUE" is
      // still refused, with "true" as the suggested text.
      const std::string lower = Lowercase(node.text);
      if (lower == "true" || lower == "false") {
        return Refusal("a bool is required; to convert from string, use lowercase \"" + lower +
                       "\"");
      }
      return Refusal("a bool is required");
    }
    default:
      return Refusal("bool required");
  }
}

zestor::Result<Refusal> ToList(const Node& node, const ovtypes::Type& type, std::string& out) {
  if (node.kind != Node::Kind::kArray) return Refusal(HostTypeName(type) + " required");
  out += '[';
  for (size_t i = 0; i < node.elements.size(); ++i) {
    if (i > 0) out += ',';
    ZESTOR_ASSIGN_OR_RETURN(Refusal refused, Convert(node.elements[i], type.ElementType(), out));
    // The first element that is refused ends the walk. Each level adds its own prefix, so
    // [["a"],[[1]]] for a list of lists of strings gives "element 1: element 0: string required".
    if (refused) return Refusal("element " + std::to_string(i) + ": " + *refused);
  }
  out += ']';
  return Refusal();
}

zestor::Result<Refusal> ToMap(const Node& node, const ovtypes::Type& type, std::string& out) {
  if (node.kind != Node::Kind::kObject) return Refusal(HostTypeName(type) + " required");
  out += '{';
  const char* separator = "";
  // Members are visited in key order, which fixes both the order of the output and which bad
  // member is reported: {"z":[1],"b":{}} for a map of strings names "b".
  for (const auto& [key, member] : node.members) {
    out += separator;
    ovtypes::AppendJSONString(out, key);
    out += ':';
    ZESTOR_ASSIGN_OR_RETURN(Refusal refused, Convert(member, type.ElementType(), out));
    if (refused) return Refusal("element " + zestor::Quote(key) + ": " + *refused);
    separator = ",";
  }
  out += '}';
  return Refusal();
}

// Appends `node` converted to `type`; a null is passed on as it is, the
// caller has decided whether null may stand here.
zestor::Result<Refusal> Convert(const Node& node, const ovtypes::Type& type, std::string& out) {
  // Must precede the switch, since the scalar and container conversions would refuse a null as the
  // wrong kind.
  if (node.kind == Node::Kind::kNull) {
    out += "null";
    return Refusal();
  }
  switch (type.Kind()) {
    case ovtypes::TypeKind::kString:
      return ToString(node, out);
    case ovtypes::TypeKind::kNumber:
      return ToNumber(node, out);
    case ovtypes::TypeKind::kBool:
      return ToBool(node, out);
    case ovtypes::TypeKind::kList:
    // A set is handled as a list here, and duplicates stay: ["a","a"] goes on with both elements.
    case ovtypes::TypeKind::kSet:
      return ToList(node, type, out);
    case ovtypes::TypeKind::kMap:
      return ToMap(node, type, out);
    default:
      // Also taken by a dynamic type nested in a list, set or map, whose value is rebuilt from the
      // tree and not copied from the original text.
      AppendUnchanged(node, out);
      return Refusal();
  }
}

}  // namespace

zestor::Result<HostConversion> ConvertAsHost(std::string_view json, const ovtypes::Type& type,
                                             bool allow_null) {
  // ReadNode stops after one value and does not look at what follows, so without this check "1 2"
  // would pass as 1.
  ZESTOR_RETURN_IF_ERROR(ovtypes::ValidateJSON(json));
  ovtypes::JSONDecoder decoder(json);
  ZESTOR_ASSIGN_OR_RETURN(Node node, ReadNode(decoder));
  HostConversion conversion;
  // Tested before the dynamic branch, so a dynamic parameter refuses null as well unless it allows
  // it.
  if (node.kind == Node::Kind::kNull && !allow_null) {
    conversion.refusal = "argument must not be null";
    return conversion;
  }
  if (type.Kind() == ovtypes::TypeKind::kDynamicPseudoType) {
    // The caller's text is copied as it is, blanks and member order included; the tree was needed
    // just for the null test.
    conversion.json = std::string(json);
    return conversion;
  }
  ZESTOR_ASSIGN_OR_RETURN(Refusal refused, Convert(node, type, conversion.json));
  if (refused) {
    // For ["a",[2]] as a list of strings, the text already holds ["a", when the second element is
    // refused.
    conversion.json.clear();
    conversion.refusal = std::move(refused);
  }
  return conversion;
}

std::string RefusalLine(std::string_view parameter, std::string_view refusal) {
  return "Invalid value for " + zestor::Quote(parameter) + " parameter: " + std::string(refusal) +
         ".";
}

}  // namespace zestor::call
