// Schema conversion, alone and inside the GetProviderSchema answer, where
// the first schema that cannot be converted ends the conversion.
#include "framework/internal/toproto6/schema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "framework/internal/toproto6/get_provider_schema_response.h"
#include "framework/internal/toproto6/schema_test_support.h"

namespace toproto6 {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TestAttribute;
using testing::TestListBlock;

// Keeps the defaults of TestAttribute, an optional string, so a test spells out only the texts it
// cares about.
std::shared_ptr<const schema::Attribute> Attribute(std::string description,
                                                   std::string markdown = "") {
  auto attribute = std::make_shared<TestAttribute>();
  attribute->description = std::move(description);
  attribute->markdown_description = std::move(markdown);
  return attribute;
}

TEST(SchemaTest, NullSchemaStaysAbsent) {
  // An ok result holding an empty optional is how "no schema" is told apart from a failed
  // conversion.
  auto converted = Schema(zestor::Context(), nullptr);
  ASSERT_TRUE(converted.ok());
  EXPECT_FALSE(converted->has_value());
}

TEST(SchemaTest, AttributesAreSortedByNameAndCopied) {
  // Required, optional and sensitive are turned away from their TestAttribute defaults, so a
  // mix-up between required and optional would show.
  auto sensitive = std::make_shared<TestAttribute>();
  sensitive->required = true;
  sensitive->optional = false;
  sensitive->sensitive = true;
  sensitive->deprecation_message = "old";
  schema::Schema framework_schema;
  // The names go in as zeta, Alpha, beta, so the order checked below cannot come from the order of
  // insertion.
  framework_schema.Attributes["zeta"] = Attribute("last", "*last*");
  framework_schema.Attributes["Alpha"] = sensitive;
  framework_schema.Attributes["beta"] = Attribute("middle");

  auto converted = Schema(zestor::Context(), &framework_schema);
  ASSERT_TRUE(converted.ok()) << converted.error().Message();
  // Both optionals are checked before they are dereferenced below.
  ASSERT_TRUE(converted->has_value() && (*converted)->Block.has_value());
  // The reference points into converted, which therefore has to stay alive and unchanged for the
  // rest of the test.
  const std::vector<ovprotov6::SchemaAttribute>& attributes = (*converted)->Block->Attributes;
  ASSERT_EQ(attributes.size(), 3u);
  // Byte order: upper case first.
  EXPECT_EQ(attributes[0].Name, "Alpha");
  EXPECT_EQ(attributes[1].Name, "beta");
  EXPECT_EQ(attributes[2].Name, "zeta");

  EXPECT_TRUE(attributes[0].Required);
  EXPECT_FALSE(attributes[0].Optional);
  EXPECT_TRUE(attributes[0].Sensitive);
  // The message "old" arrives only as a flag.
  EXPECT_TRUE(attributes[0].Deprecated);
  EXPECT_TRUE(attributes[0].Type.Equal(ovtypes::StringType()));
  // "beta" has no Markdown and falls back to its plain text, while for "zeta" the Markdown
  // "*last*" replaces "last".
  EXPECT_EQ(attributes[1].Description, "middle");
  EXPECT_EQ(attributes[1].DescriptionKind, ovprotov6::StringKind::kPlain);
  EXPECT_FALSE(attributes[1].Deprecated);
  EXPECT_EQ(attributes[2].Description, "*last*");
  EXPECT_EQ(attributes[2].DescriptionKind, ovprotov6::StringKind::kMarkdown);
}

// Each case breaks a schema in one way and compares the whole message, which pins both the cause
// and the quoted name of the entry.
TEST(SchemaTest, BrokenEntriesFailTheWholeSchema) {
  auto untyped = std::make_shared<TestAttribute>();
  // Clears the default string type, so the attribute pointer is valid and only the type check can
  // fail.
  untyped->type = attr::AnyType();
  struct Case {
    std::string name;
    schema::Schema schema;
    std::string want_error;
  };
  std::vector<Case> cases(3);
  cases[0].name = "null attribute";
  // The key is present with a null pointer, which is different from an attribute that is not
  // listed.
  cases[0].schema.Attributes["a"] = nullptr;
  cases[0].want_error = "attribute \"a\" is null";
  cases[1].name = "attribute without type";
  cases[1].schema.Attributes["b"] = untyped;
  cases[1].want_error = "attribute \"b\" has no type";
  cases[2].name = "nested block";
  // The block's type is well formed; its mere presence is what makes the conversion fail.
  cases[2].schema.Blocks["items"] = std::make_shared<TestListBlock>();
  cases[2].want_error =
      "nested block \"items\" cannot be converted: nested blocks are not supported";
  for (const Case& c : cases) {
    // All cases share the same assertions, so the trace tells which one failed.
    SCOPED_TRACE(c.name);
    auto converted = Schema(zestor::Context(), &c.schema);
    // The error is read next, so the test has to stop here if the conversion succeeded. That also
    // skips the remaining cases.
    ASSERT_FALSE(converted.ok());
    EXPECT_EQ(converted.error().Message(), c.want_error);
  }
}

TEST(GetProviderSchemaResponseTest, ProviderSchemaThatFailsEndsTheConversion) {
  fwserver::GetProviderSchemaResponse response;
  auto broken = std::make_shared<schema::Schema>();
  broken->Attributes["a"] = nullptr;
  response.Provider = broken;
  // The function is there so that its absence from the answer shows the early return.
  response.FunctionDefinitions["f"] = function::Definition{};
  // A diagnostic that exists beforehand lets the test check that the conversion error is appended
  // after it, at index 1.
  response.Diagnostics.AddWarning("Earlier", "first");

  ovprotov6::GetProviderSchemaResponse out = GetProviderSchemaResponse(zestor::Context(), response);
  ASSERT_EQ(out.Diagnostics.size(), 2u);
  // The diagnostics are held as optionals, so they are checked before being dereferenced.
  ASSERT_TRUE(out.Diagnostics[0] && out.Diagnostics[1]);
  EXPECT_EQ(out.Diagnostics[0]->Summary, "Earlier");
  EXPECT_EQ(out.Diagnostics[1]->Summary, "Error converting provider schema");
  EXPECT_EQ(out.Diagnostics[1]->Detail,
            "The provider schema couldn't be converted into a usable type. This is always a "
            "problem with the provider. Please report the following to the provider "
            "developer:\n\nattribute \"a\" is null");
  EXPECT_FALSE(out.Provider.has_value());
  EXPECT_THAT(out.Functions, IsEmpty());
  // Capabilities are written before the first schema is converted, so they survive the early
  // return.
  ASSERT_TRUE(out.ServerCapabilities.has_value());
}

TEST(GetProviderSchemaResponseTest, MetaSchemaThatFailsIsReportedAsProviderMeta) {
  fwserver::GetProviderSchemaResponse response;
  // An empty schema is still a valid one, which lets the conversion get past the provider stage
  // and reach the meta schema.
  response.Provider = std::make_shared<schema::Schema>();
  auto broken = std::make_shared<schema::Schema>();
  broken->Attributes["m"] = nullptr;
  response.ProviderMeta = broken;

  ovprotov6::GetProviderSchemaResponse out = GetProviderSchemaResponse(zestor::Context(), response);
  ASSERT_EQ(out.Diagnostics.size(), 1u);
  ASSERT_TRUE(out.Diagnostics[0].has_value());
  EXPECT_EQ(out.Diagnostics[0]->Summary, "Error converting provider_meta schema");
  EXPECT_EQ(out.Diagnostics[0]->Detail,
            "The provider_meta schema couldn't be converted into a usable type. This is always a "
            "problem with the provider. Please report the following to the provider "
            "developer:\n\nattribute \"m\" is null");
  // The provider schema was stored before the meta stage failed and is kept; the failing meta
  // schema itself stays absent.
  EXPECT_TRUE(out.Provider.has_value());
  EXPECT_FALSE(out.ProviderMeta.has_value());
}

// A failing data-source schema is stored (empty) and stops everything after
// it: the functions and the resource schemas are not converted.
TEST(GetProviderSchemaResponseTest, DataSourceSchemaThatFailsStopsTheLaterStages) {
  fwserver::GetProviderSchemaResponse response;
  response.Provider = std::make_shared<schema::Schema>();
  schema::Schema broken;
  broken.Attributes["x"] = nullptr;
  // The names place one valid entry before the broken one and one after it in key order, so both
  // sides of the stopping point are covered.
  response.DataSourceSchemas["a_fine"] = schema::Schema{};
  response.DataSourceSchemas["b_broken"] = broken;
  response.DataSourceSchemas["c_later"] = schema::Schema{};
  response.FunctionDefinitions["f"] = function::Definition{};
  response.ResourceSchemas["r"] = schema::Schema{};

  ovprotov6::GetProviderSchemaResponse out = GetProviderSchemaResponse(zestor::Context(), response);
  ASSERT_EQ(out.Diagnostics.size(), 1u);
  ASSERT_TRUE(out.Diagnostics[0].has_value());
  EXPECT_EQ(out.Diagnostics[0]->Summary, "Error converting data source schema");
  EXPECT_EQ(out.Diagnostics[0]->Detail,
            "The schema for the data source \"b_broken\" couldn't be converted into a usable "
            "type. This is always a problem with the provider. Please report the following to the "
            "provider developer:\n\nattribute \"x\" is null");
  std::vector<std::string> names;
  for (const auto& [name, s] : out.DataSourceSchemas) names.push_back(name);
  // "c_later" is valid but missing, because the walk ends at "b_broken".
  EXPECT_THAT(names, ElementsAre("a_fine", "b_broken"));
  // A missing Block marks the stored placeholder. "a_fine" has a Block even though its schema
  // lists no attributes, so the two can be told apart.
  EXPECT_FALSE(out.DataSourceSchemas.at("b_broken").Block.has_value());
  EXPECT_TRUE(out.DataSourceSchemas.at("a_fine").Block.has_value());
  EXPECT_THAT(out.Functions, IsEmpty());
  EXPECT_THAT(out.ResourceSchemas, IsEmpty());
}

// Both runs leave the provider and meta schemas null. These convert to absent without an error, so
// the conversion gets as far as the stage under test.
TEST(GetProviderSchemaResponseTest, ResourceAndEphemeralFailuresNameTheirKind) {
  schema::Schema broken;
  broken.Attributes["x"] = nullptr;
  {
    fwserver::GetProviderSchemaResponse response;
    response.ResourceSchemas["res"] = broken;
    response.FunctionDefinitions["f"] = function::Definition{};
    // A valid schema is used so that its absence below can only mean that the ephemeral stage was
    // not reached.
    response.EphemeralResourceSchemas["eph"] = schema::Schema{};
    ovprotov6::GetProviderSchemaResponse out =
        GetProviderSchemaResponse(zestor::Context(), response);
    ASSERT_EQ(out.Diagnostics.size(), 1u);
    EXPECT_EQ(out.Diagnostics[0]->Summary, "Error converting resource schema");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text has this prefix.
    EXPECT_EQ(out.Diagnostics[0]->Detail.rfind("The schema for the resource \"res\" couldn't", 0),
              0u);
    EXPECT_EQ(out.Functions.size(), 1u);  // converted before the resources
    EXPECT_THAT(out.EphemeralResourceSchemas, IsEmpty());
  }
  {
    fwserver::GetProviderSchemaResponse response;
    response.EphemeralResourceSchemas["eph"] = broken;
    ovprotov6::GetProviderSchemaResponse out =
        GetProviderSchemaResponse(zestor::Context(), response);
    ASSERT_EQ(out.Diagnostics.size(), 1u);
    EXPECT_EQ(out.Diagnostics[0]->Summary, "Error converting ephemeral resource schema");
    EXPECT_EQ(out.Diagnostics[0]->Detail.rfind(
                  "The schema for the ephemeral resource \"eph\" couldn't", 0),
              0u);
    // The last stage also keeps the failing entry under its name.
    EXPECT_EQ(out.EphemeralResourceSchemas.count("eph"), 1u);
  }
}

}  // namespace
}  // namespace toproto6
