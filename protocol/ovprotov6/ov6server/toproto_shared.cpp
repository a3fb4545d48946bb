// The pieces that many responses share: values, paths, diagnostics, errors.
#include <variant>

#include "protocol/ovprotov6/ov6server/toproto.h"
#include "protocol/ovprotov6/ov6server/valid_utf8.h"

namespace ov6server::toproto {

// Each encoding is copied on its own test and without UTF-8 repair, as these are encoded bytes. A
// record with neither adds nothing to `out`.
void DynamicValue(const ovprotov6::DynamicValue& in, ovplugin6::DynamicValue* out) {
  if (in.MsgPack) out->set_msgpack(*in.MsgPack);
  if (in.JSON) out->set_json(*in.JSON);
}

void AttributePath(const ovtypes::AttributePath& in, ovplugin6::AttributePath* out) {
  for (const ovtypes::AttributePathStep& step : in.Steps()) {
    // As yields null for a step of another kind, so the chain tries in turn each kind that has a
    // wire form.
    if (const auto* name = step.As<ovtypes::AttributeName>()) {
      out->add_steps()->set_attribute_name(ValidUTF8(name->name));
    } else if (const auto* key = step.As<ovtypes::ElementKeyString>()) {
      out->add_steps()->set_element_key_string(ValidUTF8(key->key));
    } else if (const auto* index = step.As<ovtypes::ElementKeyInt>()) {
      out->add_steps()->set_element_key_int(index->index);
    } else {
      // A set element is addressed by its value, which the wire cannot
      // carry: the path ends with the steps before it.
      return;
    }
  }
}

void Diagnostic(const ovprotov6::Diagnostic& in, ovplugin6::Diagnostic* out) {
  out->set_severity(static_cast<ovplugin6::Diagnostic_Severity>(in.Severity));
  out->set_summary(ValidUTF8(in.Summary));
  out->set_detail(ValidUTF8(in.Detail));
  // mutable_attribute marks the field present even if the path then adds no steps.
  if (in.Attribute) AttributePath(*in.Attribute, out->mutable_attribute());
}

void Diagnostics(const ovprotov6::Diagnostics& in,
                 google::protobuf::RepeatedPtrField<ovplugin6::Diagnostic>* out) {
  out->Reserve(static_cast<int>(in.size()));
  for (const std::optional<ovprotov6::Diagnostic>& diagnostic : in) {
    // Add comes before the test so that positions match the record: of three entries with the
    // second absent, three are sent and the middle one holds defaults.
    ovplugin6::Diagnostic* wire = out->Add();
    if (diagnostic) Diagnostic(*diagnostic, wire);
  }
}

void FunctionError(const ovprotov6::FunctionError& in, ovplugin6::FunctionError* out) {
  out->set_text(ValidUTF8(in.Text));
  if (in.FunctionArgument) out->set_function_argument(*in.FunctionArgument);
}

void Deferred(const ovprotov6::Deferred& in, ovplugin6::Deferred* out) {
  // Matched by number, so the record's reasons and the wire's need the same values.
  out->set_reason(static_cast<ovplugin6::Deferred_Reason>(in.Reason));
}

void ServerCapabilities(const ovprotov6::ServerCapabilities& in,
                        ovplugin6::ServerCapabilities* out) {
  out->set_get_provider_schema_optional(in.GetProviderSchemaOptional);
  out->set_move_resource_state(in.MoveResourceState);
  out->set_plan_destroy(in.PlanDestroy);
}

std::string TypeBytes(const ovtypes::Type& type) {
  // The test keeps an absent type from reaching MarshalJSON. Empty bytes are not JSON text, so
  // they cannot be mistaken for a type.
  if (!type.IsValid()) return std::string();
  return type.MarshalJSON();
}

}  // namespace ov6server::toproto
