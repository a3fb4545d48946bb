/*
 * Turns an optional wire configuration into the framework's form, reporting failures as
 * diagnostics. Config unmarshals the value under the type the schema yields, then hands it to
 * RewriteCollectionBlocks with NullIfEmpty as the callback. Both failure paths return early with
 * one error and no configuration.
 */
#include "framework/internal/fromproto6/config.h"

#include <string>
#include <vector>

#include "framework/internal/fromproto6/collection_blocks.h"
#include "framework/internal/fromproto6/description_title.h"
#include "protocol/ovtypes/payload.h"

namespace fromproto6 {
namespace {

constexpr char kDescription[] = "configuration";

constexpr char kFrameworkIssue[] =
    "This is always an issue in orvane-plugin-framework used to implement the provider and should "
    "be reported to the provider developers.\n\n"
    "Please report this to the provider developer:\n\n";

// An empty list or set block becomes a null of its type, as the framework
// represents an absent block.
std::optional<ovtypes::Value> NullIfEmpty(const ovtypes::Value& block) {
  // An unknown block may still turn out to have elements, so it is kept as it is rather than taken
  // for empty.
  if (!block.IsKnown()) return std::nullopt;
  const std::vector<ovtypes::Value>* elements = block.ListPayload();
  // Returning nullopt tells the rewriter to keep the block. A block with two elements stops here,
  // while one with zero goes on to become a null.
  if (elements == nullptr || !elements->empty()) return std::nullopt;
  return ovtypes::NewValue(block.Type(), nullptr);
}

}  // namespace

std::pair<std::optional<ovsdk::Config>, diag::Diagnostics> Config(
    const zestor::Context& ctx, const std::optional<ovprotov6::DynamicValue>& value,
    const schema::Schema* schema) {
  diag::Diagnostics diagnostics;
  // This test comes before the schema check, so an absent value gives no error even when the
  // schema is null.
  if (!value) return {std::nullopt, diagnostics};
  if (schema == nullptr) {
    diagnostics.AddError("Unable to Convert Configuration",
                         "An unexpected error was encountered when converting the configuration "
                         "from the protocol type. " +
                             std::string(kFrameworkIssue) + "Missing schema.");
    return {std::nullopt, diagnostics};
  }

  zestor::Result<ovtypes::Value> decoded = value->Unmarshal(schema->OrvaneType(ctx));
  if (!decoded.ok()) {
    diagnostics.AddError("Unable to Convert " + DescriptionTitle(kDescription),
                         "An unexpected error was encountered when converting the " +
                             DescriptionText(kDescription) + " from the protocol type. " +
                             kFrameworkIssue +
                             "Unable to unmarshal DynamicValue: " + decoded.error().Message());
    return {std::nullopt, diagnostics};
  }
  // The rewrite runs only on a decoded value, and the schema is copied, so the result does not
  // depend on the caller's pointer staying valid.
  return {ovsdk::Config{.Raw = RewriteCollectionBlocks(ctx, *decoded, *schema, NullIfEmpty),
                        .Schema = *schema},
          diagnostics};
}

}  // namespace fromproto6
