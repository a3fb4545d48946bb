/*
 * Tests the provider contracts through small stub classes: the text of deferral reasons, the class
 * name a resource reports for itself, and casts between a provider and its optional interfaces.
 * The stubs mostly have empty bodies, there to make the classes concrete.
 */
#include "framework/provider/provider.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/provider/deferred.h"
#include "framework/provider/provider_with_functions.h"
#include "framework/provider/provider_with_meta_schema.h"

namespace provider {

// Stays outside the unnamed namespace because a test asserts its demangled name, which would
// otherwise carry an extra "(anonymous namespace)::" part.
class NamedResource final : public Resource {
 public:
  void Metadata(const zestor::Context&, const ResourceMetadataRequest& request,
                ResourceMetadataResponse* response) const override {
    response->TypeName = request.ProviderTypeName + "_thing";
  }
  void Schema(const zestor::Context&, const ResourceSchemaRequest&,
              ResourceSchemaResponse*) const override {}
};

namespace {

TEST(DeferredReasonTest, TextForms) {
  EXPECT_EQ(String(DeferredReason::kProviderConfigUnknown), "Provider Config Unknown");
  EXPECT_EQ(String(DeferredReason::kUnknown), "Unknown");
  // The enum's underlying type is fixed as int32_t, so casting 1 or -7 is well defined although no
  // enumerator has that value.
  EXPECT_EQ(String(static_cast<DeferredReason>(1)), "Unknown");
  EXPECT_EQ(String(static_cast<DeferredReason>(-7)), "Unknown");
}

TEST(ResourceTest, TypeNameIsTheDemangledClassName) {
  NamedResource resource;
  EXPECT_EQ(resource.TypeName(), "provider::NamedResource");
}

// A provider offering two extensions has one Provider base, so both casts
// and the cast back work.
class TwoExtensionProvider final : public ProviderWithFunctions, public ProviderWithMetaSchema {
 public:
  void Configure(const zestor::Context&, const ConfigureRequest&,
                 ConfigureResponse*) const override {}
  std::vector<DataSourceFactory> DataSources(const zestor::Context&) const override { return {}; }
  void Metadata(const zestor::Context&, const MetadataRequest&,
                MetadataResponse* response) const override {
    // The cast test reads this marker back to prove that its call reached this class.
    response->TypeName = "two";
  }
  std::vector<ResourceFactory> Resources(const zestor::Context&) const override { return {}; }
  void Schema(const zestor::Context&, const SchemaRequest&, SchemaResponse*) const override {}
  std::vector<function::FunctionFactory> Functions(const zestor::Context&) const override {
    return {};
  }
  void MetaSchema(const zestor::Context&, const MetaSchemaRequest&,
                  MetaSchemaResponse*) const override {}
};

TEST(ProviderTest, ExtensionsShareOneProviderBase) {
  // This conversion compiles only because both interfaces derive virtually from Provider; with two
  // separate bases it would be ambiguous.
  std::shared_ptr<const Provider> p = std::make_shared<TwoExtensionProvider>();
  EXPECT_NE(dynamic_cast<const ProviderWithFunctions*>(p.get()), nullptr);
  const auto* meta = dynamic_cast<const ProviderWithMetaSchema*>(p.get());
  // ASSERT ends the test here on null, before the pointer is used for a call.
  ASSERT_NE(meta, nullptr);
  const Provider* back = meta;
  MetadataResponse response;
  back->Metadata(zestor::Context(), {}, &response);
  EXPECT_EQ(response.TypeName, "two");
}

}  // namespace
}  // namespace provider
