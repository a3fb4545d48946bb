/*
 * Gathers the factories of the provider's check functions into one ordered list and derives the
 * count from that same list. The entries are the factories themselves, not calls to them, so
 * building the list creates no function object. There is no shared state: the list is built anew
 * on each call and belongs to the caller.
 */
#include "internal/provider/function_catalogue.h"

#include "internal/provider/between_function.h"
#include "internal/provider/cidr_function.h"
#include "internal/provider/cidrv4_function.h"
#include "internal/provider/cidrv6_function.h"
#include "internal/provider/contains_function.h"
#include "internal/provider/empty_function.h"
#include "internal/provider/ends_with_function.h"
#include "internal/provider/equal_function.h"
#include "internal/provider/expired_function.h"
#include "internal/provider/false_function.h"
#include "internal/provider/greater_function.h"
#include "internal/provider/greater_or_equal_function.h"
#include "internal/provider/ip_function.h"
#include "internal/provider/ipv4_function.h"
#include "internal/provider/ipv6_function.h"
#include "internal/provider/is_http_client_error_function.h"
#include "internal/provider/is_http_redirect_function.h"
#include "internal/provider/is_http_server_error_function.h"
#include "internal/provider/is_http_success_function.h"
#include "internal/provider/is_null_function.h"
#include "internal/provider/key_function.h"
#include "internal/provider/less_function.h"
#include "internal/provider/less_or_equal_function.h"
#include "internal/provider/lowercased_function.h"
#include "internal/provider/negative_function.h"
#include "internal/provider/not_empty_function.h"
#include "internal/provider/not_equal_function.h"
#include "internal/provider/not_null_function.h"
#include "internal/provider/positive_function.h"
#include "internal/provider/regex_matches_function.h"
#include "internal/provider/starts_with_function.h"
#include "internal/provider/true_function.h"
#include "internal/provider/uppercased_function.h"
#include "internal/provider/valid_json_function.h"
#include "internal/provider/valid_yaml_function.h"
#include "internal/provider/value_function.h"

namespace provider {

// A new check needs both its header above and an entry here. With the entry left out the code
// still compiles, but the function is absent from the list and from the count. The position of an
// entry matters too, because it sets the listing order.
std::vector<function::FunctionFactory> CheckFunctionFactories() {
  return {
      NewNotNullFunction,
      NewIsNullFunction,
      NewBetweenFunction,
      NewContainsFunction,
      NewIsHTTPSuccessFunction,
      NewIsHTTPRedirectFunction,
      NewIsHTTPClientErrorFunction,
      NewIsHTTPServerErrorFunction,
      NewGreaterFunction,
      NewGreaterOrEqualFunction,
      NewLessFunction,
      NewLessOrEqualFunction,
      NewEqualFunction,
      NewNotEqualFunction,
      NewTrueFunction,
      NewFalseFunction,
      NewValidJSONFunction,
      NewValidYAMLFunction,
      NewIPv4Function,
      NewIPv6Function,
      NewIPFunction,
      NewCIDRFunction,
      NewCIDRv4Function,
      NewCIDRv6Function,
      NewStartsWithFunction,
      NewEndsWithFunction,
      NewUppercasedFunction,
      NewLowercasedFunction,
      NewNegativeFunction,
      NewPositiveFunction,
      NewKeyFunction,
      NewValueFunction,
      NewExpiredFunction,
      NewEmptyFunction,
      NewNotEmptyFunction,
      NewRegexMatchesFunction,
  };
}

// Builds the whole list just to take its size, so the number follows the entries without a second
// constant to maintain. Callers that need it repeatedly pay for a new vector each time.
size_t CheckFunctionCount() { return CheckFunctionFactories().size(); }

}  // namespace provider
