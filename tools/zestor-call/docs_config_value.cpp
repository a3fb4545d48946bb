/*
 * Writes configuration values as compact JSON and checks them against a variable's declared type.
 * ToJson starts a recursive walk in AppendJson, which adds to one shared string and calls itself
 * for list elements and map values. CheckDeclaredType uses the same JSON to name the input in its
 * message.
 */
#include "tools/zestor-call/docs_config_value.h"

#include "common/text.h"

namespace zestor::docs {
namespace {

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
    // control characters below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20) {
      out += Format("\\u%04x", byte);
    } else {
      out += c;  // UTF-8 passes as it is
    }
  }
  out += '"';
}

void AppendJson(std::string& out, const ConfigValue& value) {
  switch (value.kind) {
    case ConfigValue::Kind::kNull:
      out += "null";
      return;
    case ConfigValue::Kind::kBool:
      out += value.boolean ? "true" : "false";
      return;
    case ConfigValue::Kind::kNumber:
      // The literal is copied and never converted, so 1.50 keeps its zero and 1e400 does not
      // overflow.
      out += value.text;
      return;
    case ConfigValue::Kind::kString:
      AppendJsonString(out, value.text);
      return;
    case ConfigValue::Kind::kList:
      out += '[';
      for (size_t i = 0; i < value.elements.size(); ++i) {
        if (i > 0) out += ',';
        AppendJson(out, value.elements[i]);
      }
      out += ']';
      return;
    case ConfigValue::Kind::kMap:
      out += '{';
      // keys[i] belongs to elements[i], so keys must be at least as long as elements. Entries keep
      // their written order.
      for (size_t i = 0; i < value.elements.size(); ++i) {
        if (i > 0) out += ',';
        AppendJsonString(out, value.keys[i]);
        out += ':';
        AppendJson(out, value.elements[i]);
      }
      out += '}';
      return;
  }
}

bool IsStringOrNull(const ConfigValue& value) {
  return value.kind == ConfigValue::Kind::kString || value.kind == ConfigValue::Kind::kNull;
}

}  // namespace

std::string ToJson(const ConfigValue& value) {
  std::string out;
  AppendJson(out, value);
  return out;
}

Error CheckDeclaredType(const ConfigValue& value, std::string_view type) {
  using Kind = ConfigValue::Kind;
  const std::string input = ToJson(value);
  auto mismatch = [&] {
    return Error::New("the input " + input + " is not a value of the declared type " +
                      std::string(type));
  };
  // The type name is checked before null is accepted, so a null input still fails for a type such
  // as set(string).
  if (type != "any" && type != "string" && type != "number" && type != "bool" &&
      type != "list(string)" && type != "map(string)") {
    return Error::New("the declared type " + Quote(type) + " is not one the test knows");
  }
  // A default-constructed Error means that the value fits.
  if (value.kind == Kind::kNull || type == "any") return Error();
  if (type == "string") return value.kind == Kind::kString ? Error() : mismatch();
  if (type == "number") return value.kind == Kind::kNumber ? Error() : mismatch();
  if (type == "bool") return value.kind == Kind::kBool ? Error() : mismatch();
  const Kind wanted = type == "list(string)" ? Kind::kList : Kind::kMap;
  if (value.kind != wanted) return mismatch();
  // Elements may be null but are otherwise not converted: ["a", 1] is no list(string). For a map
  // only the values need the check, as keys are strings by construction.
  for (const ConfigValue& element : value.elements) {
    if (!IsStringOrNull(element)) return mismatch();
  }
  return Error();
}

}  // namespace zestor::docs
