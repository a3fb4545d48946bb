/*
 * Checks how a protobuf function description becomes the text that zestor-call prints. The tests
 * build an ovplugin6::Function, pass it through SignatureFromProto and compare the resulting line,
 * listing entry or error message. A last test calls TypeText directly for type kinds that the
 * signature tests leave out.
 */
#include "tools/zestor-call/function_signature.h"

#include <gtest/gtest.h>

#include "tools/zestor-call/type_text.h"

namespace zestor::call {
namespace {

// `type` is the JSON form of a type, so a primitive name has to carry its own quotes inside the
// raw string: R"("bool")", not "bool". The description is derived from the name, "list" giving
// "The list".
ovplugin6::Function::Parameter Parameter(const char* name, const char* type, bool allow_null,
                                         bool allow_unknown = false) {
  ovplugin6::Function::Parameter p;
  p.set_name(name);
  p.set_type(type);
  p.set_allow_null_value(allow_null);
  p.set_allow_unknown_values(allow_unknown);
  p.set_description(std::string("The ") + name);
  return p;
}

TEST(FunctionSignatureTest, LineShowsTypesAndPermissions) {
  ovplugin6::Function function;
  *function.add_parameters() = Parameter("list", R"(["list","string"])", false);
  *function.add_parameters() = Parameter("argument", R"("dynamic")", true);
  *function.mutable_variadic_parameter() = Parameter("rest", R"(["map","number"])", true, true);
  function.mutable_return_()->set_type(R"("bool")");
  function.set_summary("Does things");
  zestor::Result<FunctionSignature> signature = SignatureFromProto("f", function);
  ASSERT_TRUE(signature.ok()) << signature.error().Message();
  EXPECT_EQ(SignatureLine(*signature),
            "f(list list(string), argument dynamic nullable, ...rest map(number) nullable "
            "unknown-ok) bool");
  EXPECT_EQ(ListingEntry(*signature), SignatureLine(*signature) + "\n    Does things\n");
  EXPECT_EQ(signature->parameters[0].description, "The list");
}

TEST(FunctionSignatureTest, BadTypeFormIsAnError) {
  ovplugin6::Function function;
  *function.add_parameters() = Parameter("x", R"("text")", false);
  // The return type is valid here, so the error can come from the parameter alone, and the message
  // must name it.
  function.mutable_return_()->set_type(R"("bool")");
  EXPECT_EQ(SignatureFromProto("f", function).error().Message(),
            "parameter x type: invalid primitive type name \"text\"");
}

TEST(TypeTextTest, EveryKind) {
  EXPECT_EQ(TypeText(ovtypes::Set(ovtypes::BoolType())), "set(bool)");
  EXPECT_EQ(TypeText(ovtypes::Tuple({ovtypes::StringType(), ovtypes::NumberType()})),
            "tuple([string, number])");
  // The members are given as b, a but expected as a, b: the text lists them by name. The second
  // argument names the optional ones.
  EXPECT_EQ(
      TypeText(ovtypes::Object({{"b", ovtypes::BoolType()}, {"a", ovtypes::NumberType()}}, {"b"})),
      "object({a=number, b=optional(bool)})");
}

}  // namespace
}  // namespace zestor::call
