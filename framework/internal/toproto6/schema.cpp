/*
 * Converts a framework schema into a protocol schema holding a single block. Schema passes each
 * attribute to SchemaAttribute and returns the first error it meets, so a caller gets either a
 * complete schema or an error naming the entry, never a partial schema.
 */
#include "framework/internal/toproto6/schema.h"

#include <string>
#include <utility>

#include "common/text.h"
#include "framework/attr/type.h"

namespace toproto6 {
namespace {

zestor::Result<ovprotov6::SchemaAttribute> SchemaAttribute(const zestor::Context& ctx,
                                                           const std::string& name,
                                                           const schema::AttributePtr& attribute) {
  if (attribute == nullptr) {
    return zestor::Error::New("attribute " + zestor::Quote(name) + " is null");
  }
  const attr::AnyType type = attribute->GetType();
  // An attribute can exist without a type, and the handle is dereferenced below, so this is
  // checked first.
  if (!type) return zestor::Error::New("attribute " + zestor::Quote(name) + " has no type");

  ovprotov6::SchemaAttribute out;
  out.Name = name;
  out.Type = type->OrvaneType(ctx);
  out.Required = attribute->IsRequired();
  out.Optional = attribute->IsOptional();
  out.Computed = attribute->IsComputed();
  out.Sensitive = attribute->IsSensitive();
  // Only the presence of a deprecation message is passed on; its text is not.
  out.Deprecated = !attribute->GetDeprecationMessage().empty();
  out.Description = attribute->GetDescription();
  // DescriptionKind is set only for Markdown. Otherwise it keeps the record's default, which the
  // schema tests expect to be plain.
  if (std::string markdown = attribute->GetMarkdownDescription(); !markdown.empty()) {
    out.Description = std::move(markdown);
    out.DescriptionKind = ovprotov6::StringKind::kMarkdown;
  }
  return out;
}

}  // namespace

zestor::Result<std::optional<ovprotov6::Schema>> Schema(const zestor::Context& ctx,
                                                        const schema::Schema* schema) {
  if (schema == nullptr) return std::optional<ovprotov6::Schema>();

  ovprotov6::SchemaBlock block;
  // The block's version is fixed, while the schema's own version goes into the outer record at the
  // end.
  block.Version = 0;
  // std::map keeps the names in byte order already.
  for (const auto& [name, attribute] : schema->Attributes) {
    ZESTOR_ASSIGN_OR_RETURN(ovprotov6::SchemaAttribute converted,
                            SchemaAttribute(ctx, name, attribute));
    block.Attributes.push_back(std::move(converted));
  }
  // Blocks are checked after the attributes, so a schema with both a broken attribute and a block
  // reports the attribute. Only the first block is named.
  if (!schema->Blocks.empty()) {
    return zestor::Error::New("nested block " + zestor::Quote(schema->Blocks.begin()->first) +
                              " cannot be converted: nested blocks are not supported");
  }
  block.Deprecated = !schema->DeprecationMessage.empty();
  block.Description = schema->Description;
  block.DescriptionKind = ovprotov6::StringKind::kPlain;
  if (!schema->MarkdownDescription.empty()) {
    block.Description = schema->MarkdownDescription;
    block.DescriptionKind = ovprotov6::StringKind::kMarkdown;
  }
  return std::optional<ovprotov6::Schema>(
      ovprotov6::Schema{.Version = schema->GetVersion(), .Block = std::move(block)});
}

}  // namespace toproto6
