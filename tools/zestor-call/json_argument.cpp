/*
 * Encodes a JSON argument as MessagePack for a given parameter type. EncodeArgument validates the
 * text, settles the type to decode with, reads the value and marshals it. For a dynamic parameter
 * that type comes from TypeOfJSON, which walks the tokens with ReadType. Both entry points
 * validate first, so the recursive reader works on well-formed text.
 */
#include "tools/zestor-call/json_argument.h"

#include <map>
#include <vector>

#include "common/error.h"
#include "protocol/ovtypes/json_decoder.h"
#include "protocol/ovtypes/json_value_reader.h"
#include "protocol/ovtypes/value.h"

namespace zestor::call {
namespace {

// Reads one value from `decoder`, whose next token starts it.
zestor::Result<ovtypes::Type> ReadType(ovtypes::JSONDecoder& decoder, int depth) {
  // The outermost value is level 1 and each array or object adds one, so this bounds the recursion
  // and the stack it uses.
  if (depth > ovtypes::kMaxJSONNestingDepth) {
    return zestor::Error::New("JSON nested too deeply");
  }
  ZESTOR_ASSIGN_OR_RETURN(ovtypes::JSONToken token, decoder.Token());
  switch (token.kind) {
    case ovtypes::JSONToken::Kind::kString:
      return ovtypes::StringType();
    case ovtypes::JSONToken::Kind::kNumber:
      return ovtypes::NumberType();
    case ovtypes::JSONToken::Kind::kBool:
      return ovtypes::BoolType();
    case ovtypes::JSONToken::Kind::kNull:
      // A null tells nothing about its type, so [null] becomes a tuple with one dynamic element.
      return ovtypes::DynamicPseudoType();
    case ovtypes::JSONToken::Kind::kDelim:
      break;
  }
  if (token.IsDelim('[')) {
    std::vector<ovtypes::Type> elements;
    while (decoder.More()) {
      ZESTOR_ASSIGN_OR_RETURN(ovtypes::Type element, ReadType(decoder, depth + 1));
      elements.push_back(std::move(element));
    }
    // The loop stops before the closing bracket, which must be consumed here, or the enclosing
    // level would take it for its own next token.
    ZESTOR_ASSIGN_OR_RETURN(ovtypes::JSONToken end, decoder.Token());
    (void)end;
    return ovtypes::Tuple(std::move(elements));
  }
  if (token.IsDelim('{')) {
    std::map<std::string, ovtypes::Type> attributes;
    while (decoder.More()) {
      ZESTOR_ASSIGN_OR_RETURN(ovtypes::JSONToken key, decoder.Token());
      ZESTOR_ASSIGN_OR_RETURN(ovtypes::Type attribute, ReadType(decoder, depth + 1));
      attributes[key.text] = std::move(attribute);  // a repeated key: the last one wins
    }
    ZESTOR_ASSIGN_OR_RETURN(ovtypes::JSONToken end, decoder.Token());
    (void)end;
    return ovtypes::Object(std::move(attributes));
  }
  return zestor::Error::New("unexpected JSON delimiter " + token.Quoted());
}

}  // namespace

zestor::Result<ovtypes::Type> TypeOfJSON(std::string_view json) {
  ZESTOR_RETURN_IF_ERROR(ovtypes::ValidateJSON(json));
  ovtypes::JSONDecoder decoder(json);
  return ReadType(decoder, 1);
}

zestor::Result<std::string> EncodeArgument(std::string_view json,
                                           const ovtypes::Type& parameter_type) {
  ZESTOR_RETURN_IF_ERROR(ovtypes::ValidateJSON(json));
  // Replaced only when the parameter itself is dynamic; a type that merely contains dynamic, such
  // as a list of dynamic, is used as it is.
  ovtypes::Type value_type = parameter_type;
  if (parameter_type.Kind() == ovtypes::TypeKind::kDynamicPseudoType) {
    ZESTOR_ASSIGN_OR_RETURN(value_type, TypeOfJSON(json));
  }
  ZESTOR_ASSIGN_OR_RETURN(ovtypes::Value value,
                          ovtypes::jsonUnmarshal(json, value_type, ovtypes::AttributePath(),
                                                 ovtypes::ValueFromJSONOpts()));
  // Marshalled against parameter_type, not value_type: for a dynamic parameter the two differ, and
  // 5 is then written as a pair of its type "number" and the value.
  return value.MarshalMsgPack(parameter_type);
}

}  // namespace zestor::call
