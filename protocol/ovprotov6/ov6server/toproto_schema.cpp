// Schemas and function signatures.
#include "protocol/ovprotov6/ov6server/toproto.h"
#include "protocol/ovprotov6/ov6server/valid_utf8.h"

namespace ov6server::toproto {
namespace {

// Declared ahead because NestedBlock, defined before Block, calls it, while Block calls
// NestedBlock.
void Block(const ovprotov6::SchemaBlock& in, ovplugin6::Schema_Block* out);

// Attribute and Object call each other too: an attribute with a nested type holding two plain
// attributes runs Attribute, Object, then Attribute twice, and the recursion ends where no nested
// type is set.
void Attribute(const ovprotov6::SchemaAttribute& in, ovplugin6::Schema_Attribute* out);

void Object(const ovprotov6::SchemaObject& in, ovplugin6::Schema_Object* out) {
  for (const ovprotov6::SchemaAttribute& attribute : in.Attributes) {
    Attribute(attribute, out->add_attributes());
  }
  // The cast carries the number only, so the record's nesting modes must keep the wire enum's
  // values; a mismatch would still compile and send the wrong mode.
  out->set_nesting(static_cast<ovplugin6::Schema_Object_NestingMode>(in.Nesting));
}

void Attribute(const ovprotov6::SchemaAttribute& in, ovplugin6::Schema_Attribute* out) {
  out->set_name(ValidUTF8(in.Name));
  // Type and nested type are each written as found: an attribute described by its nested type can
  // leave Type absent, which sends empty bytes.
  out->set_type(TypeBytes(in.Type));
  if (in.NestedType) Object(*in.NestedType, out->mutable_nested_type());
  out->set_description(ValidUTF8(in.Description));
  out->set_required(in.Required);
  out->set_optional(in.Optional);
  out->set_computed(in.Computed);
  out->set_sensitive(in.Sensitive);
  out->set_description_kind(static_cast<ovplugin6::StringKind>(in.DescriptionKind));
  out->set_deprecated(in.Deprecated);
}

void NestedBlock(const ovprotov6::SchemaNestedBlock& in, ovplugin6::Schema_NestedBlock* out) {
  out->set_type_name(ValidUTF8(in.TypeName));
  if (in.Block) Block(*in.Block, out->mutable_block());
  out->set_nesting(static_cast<ovplugin6::Schema_NestedBlock_NestingMode>(in.Nesting));
  // The limits are copied as given; they are not checked here against each other or against the
  // nesting mode.
  out->set_min_items(in.MinItems);
  out->set_max_items(in.MaxItems);
}

void Block(const ovprotov6::SchemaBlock& in, ovplugin6::Schema_Block* out) {
  // A block has its own version, copied apart from that of the schema around it.
  out->set_version(in.Version);
  for (const ovprotov6::SchemaAttribute& attribute : in.Attributes) {
    Attribute(attribute, out->add_attributes());
  }
  for (const ovprotov6::SchemaNestedBlock& block : in.BlockTypes) {
    NestedBlock(block, out->add_block_types());
  }
  out->set_description(ValidUTF8(in.Description));
  out->set_description_kind(static_cast<ovplugin6::StringKind>(in.DescriptionKind));
  out->set_deprecated(in.Deprecated);
}

// Serves ordered and variadic parameters alike; nothing in the message tells them apart, only the
// field of Function it lands in.
void Parameter(const ovprotov6::FunctionParameter& in, ovplugin6::Function_Parameter* out) {
  out->set_name(ValidUTF8(in.Name));
  out->set_type(TypeBytes(in.Type));
  out->set_allow_null_value(in.AllowNullValue);
  out->set_allow_unknown_values(in.AllowUnknownValues);
  out->set_description(ValidUTF8(in.Description));
  out->set_description_kind(static_cast<ovplugin6::StringKind>(in.DescriptionKind));
}

}  // namespace

void Schema(const ovprotov6::Schema& in, ovplugin6::Schema* out) {
  out->set_version(in.Version);
  if (in.Block) Block(*in.Block, out->mutable_block());
}

void Function(const ovprotov6::Function& in, ovplugin6::Function* out) {
  for (const ovprotov6::FunctionParameter& parameter : in.Parameters) {
    Parameter(parameter, out->add_parameters());
  }
  if (in.VariadicParameter) Parameter(*in.VariadicParameter, out->mutable_variadic_parameter());
  // The test comes first since in.Return is dereferenced. The underscore in mutable_return_ is
  // protobuf's, as return is a C++ keyword.
  if (in.Return) out->mutable_return_()->set_type(TypeBytes(in.Return->Type));
  out->set_summary(ValidUTF8(in.Summary));
  out->set_description(ValidUTF8(in.Description));
  out->set_description_kind(static_cast<ovplugin6::StringKind>(in.DescriptionKind));
  out->set_deprecation_message(ValidUTF8(in.DeprecationMessage));
}

}  // namespace ov6server::toproto
