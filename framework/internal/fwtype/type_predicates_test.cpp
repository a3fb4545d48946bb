/*
 * Checks ContainsMissingUnderlyingType and ContainsCollectionWithDynamic against one table of
 * types. Each row states both answers for the same type, which shows that the two predicates are
 * independent: a row may be true for one, both or neither. The types are built by nesting the
 * small helpers and the basetypes constructors.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/internal/fwtype/contains_collection_with_dynamic.h"
#include "framework/internal/fwtype/contains_missing_underlying_type.h"
#include "framework/types/basetypes/bool_type.h"
#include "framework/types/basetypes/dynamic_type.h"
#include "framework/types/basetypes/list_type.h"
#include "framework/types/basetypes/map_type.h"
#include "framework/types/basetypes/object_type.h"
#include "framework/types/basetypes/set_type.h"
#include "framework/types/basetypes/string_type.h"
#include "framework/types/basetypes/tuple_type.h"

namespace fwtype {
namespace {

using attr::AnyType;
using basetypes::DynamicType;
using basetypes::ListType;
using basetypes::MapType;
using basetypes::ObjectType;
using basetypes::SetType;
using basetypes::StringType;
using basetypes::TupleType;

// Taking the element as AnyType is what makes nesting work. ListType(ListType()) would just be one
// list type without an element, whereas List(ListType()) wraps the inner type as an element. The
// same holds for Map and Set.
AnyType List(AnyType element) { return ListType(std::move(element)); }
AnyType Map(AnyType element) { return MapType(std::move(element)); }
AnyType Set(AnyType element) { return SetType(std::move(element)); }

struct Case {
  const char* name;
  AnyType type;
  bool missing;         // ContainsMissingUnderlyingType
  bool nested_dynamic;  // ContainsCollectionWithDynamic
};

TEST(TypePredicatesTest, Table) {
  const AnyType s = StringType();
  const AnyType d = DynamicType();
  // A default-constructed AnyType stands for the absent type.
  const AnyType none;
  // Objects and tuples do not count as collections for the dynamic check, but the search goes
  // through them. So TupleType({s, d}) is false, List(TupleType({s, d})) is true because the tuple
  // sits below a list, and TupleType({s, List(d)}) is true because of the inner list. In the last
  // row attribute "a" is dynamic below a list and "b" is absent, so both answers are true.
  const std::vector<Case> cases = {
      {"absent", none, true, false},
      {"string", s, false, false},
      {"bool", basetypes::BoolType(), false, false},
      {"dynamic", d, false, false},
      {"list of strings", List(s), false, false},
      {"list without element type", ListType(), true, false},
      {"map without element type", MapType(), true, false},
      {"set without element type", SetType(), true, false},
      {"list of list without element type", List(ListType()), true, false},
      {"set of map of strings", Set(Map(s)), false, false},
      {"object with an absent attribute type", ObjectType({{"a", s}, {"b", none}}), true, false},
      {"tuple with an absent element type", TupleType({s, none}), true, false},
      {"empty object", ObjectType(std::map<std::string, AnyType>()), false, false},
      {"list of dynamic", List(d), false, true},
      {"map of dynamic", Map(d), false, true},
      {"set of dynamic", Set(d), false, true},
      {"list of list of dynamic", List(List(d)), false, true},
      {"list of object with dynamic", List(ObjectType({{"a", d}})), false, true},
      {"list of tuple with dynamic", List(TupleType({s, d})), false, true},
      {"tuple holding dynamic directly", TupleType({s, d}), false, false},
      {"object holding dynamic directly", ObjectType({{"a", d}}), false, false},
      {"tuple holding a list of dynamic", TupleType({s, List(d)}), false, true},
      {"object holding a map of dynamic", ObjectType({{"m", Map(d)}}), false, true},
      {"object holding an object holding a list of dynamic",
       ObjectType({{"o", ObjectType({{"l", List(d)}})}}), false, true},
      {"list of dynamic without element type below", List(ObjectType({{"a", d}, {"b", none}})),
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // EXPECT rather than ASSERT, so a wrong first answer does not hide the second one or the
    // remaining rows.
    EXPECT_EQ(ContainsMissingUnderlyingType(c.type), c.missing);
    EXPECT_EQ(ContainsCollectionWithDynamic(c.type), c.nested_dynamic);
  }
}

}  // namespace
}  // namespace fwtype
