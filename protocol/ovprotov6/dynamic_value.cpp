/*
 * Decodes the carrier's bytes in full against a type, or looks only at their start to tell whether
 * the value is null. Both paths try JSON before MessagePack but choose differently: Unmarshal
 * skips a field that is present but empty, while IsNull goes by presence alone and reports a read
 * error for empty bytes. With neither field set, both fail with the shared error, which IsNull
 * wraps in a prefix.
 */
#include "protocol/ovprotov6/dynamic_value.h"

#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/json_decoder.h"
#include "protocol/ovtypes/json_value_reader.h"
#include "protocol/ovtypes/msgpack_reader.h"
#include "protocol/ovtypes/msgpack_value_reader.h"

namespace ovprotov6 {

const zestor::Error& ErrUnknownDynamicValueType() {
  // Allocated once and never freed, so the reference stays valid even while static objects are
  // destroyed at exit.
  static const zestor::Error* const error =
      new zestor::Error(zestor::Error::New("DynamicValue had no JSON or msgpack data set"));
  return *error;
}

zestor::Result<ovtypes::Value> DynamicValue::Unmarshal(const ovtypes::Type& type) const {
  if (JSON && !JSON->empty()) {
    return ovtypes::jsonUnmarshal(*JSON, type, ovtypes::AttributePath(),
                                  ovtypes::ValueFromJSONOpts{});
  }
  if (MsgPack && !MsgPack->empty()) return ovtypes::ValueFromMsgPack(*MsgPack, type);
  return ErrUnknownDynamicValueType();
}

zestor::Result<bool> DynamicValue::IsNull() const {
  if (JSON) {
    ovtypes::JSONDecoder decoder(*JSON);
    zestor::Result<ovtypes::JSONToken> token = decoder.Token();
    if (!token.ok()) {
      return zestor::Error::WrapPrefix("unable to read DynamicValue JSON token", token.error());
    }
    return token->kind == ovtypes::JSONToken::Kind::kNull;
  }
  if (MsgPack) {
    ovtypes::MsgPackReader reader(*MsgPack);
    zestor::Result<uint8_t> code = reader.PeekCode();
    if (!code.ok()) {
      return zestor::Error::WrapPrefix("unable to read DynamicValue MsgPack code", code.error());
    }
    return ovtypes::MsgPackReader::IsNilCode(*code);
  }
  return zestor::Error::WrapPrefix("unable to read DynamicValue", ErrUnknownDynamicValueType());
}

}  // namespace ovprotov6
