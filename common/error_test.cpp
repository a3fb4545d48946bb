/*
 * Tests error chains and the Result macros together: wrapping must keep the inner node reachable
 * by identity and by type, and a failing step must leave the enclosing function with its error
 * intact.
 */
#include "common/error.h"

#include <gtest/gtest.h>

#include "common/result.h"

namespace zestor {
namespace {

class CodedError final : public ErrorNode {
 public:
  explicit CodedError(int code) : code(code) {}
  std::string Message() const override { return "code " + std::to_string(code); }
  int code;
};

TEST(ErrorTest, EmptyErrorIsNoError) {
  Error e;
  EXPECT_FALSE(e);
  EXPECT_TRUE(e.ok());
  EXPECT_EQ(e.Message(), "");
  EXPECT_FALSE(e.Unwrap());
}

TEST(ErrorTest, WrapKeepsCauseReachable) {
  const Error sentinel = Error::New("walk stop requested");
  const Error wrapped = Error::WrapPrefix("outer", Error::WrapPrefix("inner", sentinel));
  EXPECT_EQ(wrapped.Message(), "outer: inner: walk stop requested");
  EXPECT_TRUE(wrapped.Is(sentinel));
  // A second New with equal text makes another node, so it does not match.
  EXPECT_FALSE(wrapped.Is(Error::New("walk stop requested")));  // identity, not text
  EXPECT_EQ(wrapped.Unwrap().Unwrap().node(), sentinel.node());
}

TEST(ErrorTest, AsFindsTypedNodeInChain) {
  const Error coded(std::make_shared<CodedError>(7));
  const Error wrapped = Error::Wrap("context (code 7)", coded);
  // The pointer belongs to the chain and stays valid while `wrapped` or `coded` holds the node.
  const CodedError* found = wrapped.As<CodedError>();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->code, 7);
  EXPECT_EQ(Error::New("plain").As<CodedError>(), nullptr);
}

Result<int> Half(int n) {
  if (n % 2 != 0) return Error::New("odd");
  return n / 2;
}

Result<int> Quarter(int n) {
  // The macro names its temporary after the source line, so two uses in one scope must stand on
  // separate lines.
  ZESTOR_ASSIGN_OR_RETURN(int half, Half(n));
  ZESTOR_ASSIGN_OR_RETURN(int quarter, Half(half));
  return quarter;
}

TEST(ResultTest, AssignOrReturnPropagatesFirstError) {
  EXPECT_EQ(*Quarter(8), 2);
  // Half(6) gives 3, then Half(3) fails, so the error comes from the second step.
  const Result<int> r = Quarter(6);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(), "odd");
}

}  // namespace
}  // namespace zestor
