// Field tables: how a native record binds its fields to object attribute
// names. A record declares a static member function returning its table:
//
//   struct Endpoint {
//     std::string host;
//     int64_t port = 0;
//     std::string cache;     // not converted
//     Labels labels;         // a record whose fields are promoted
//     static auto OvsdkFields() {
//       return reflect::Fields(reflect::Field("host", &Endpoint::host),
//                              reflect::Field("port", &Endpoint::port),
//                              reflect::Field("-", &Endpoint::cache),
//                              reflect::Embed(&Endpoint::labels));
//     }
//   };
//
// Every taking part field carries one attribute name matching
// ^[a-z][a-z0-9_]*$; "-" excludes a field; Embed promotes the fields of a
// record held by value (EmbedBase those of a base class); names are unique
// across the promoted fields. An empty name, an invalid or repeated name, or
// an embedded member that is not a record held by value is reported by
// FieldNames when the record is converted.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "common/result.h"
#include "common/text.h"
#include "framework/internal/reflect/native_type_name.h"
#include "framework/internal/reflect/target_kind.h"

namespace reflect {

template <typename R, typename M>
struct FieldEntry {
  const char* name;
  M R::*member;
};

template <typename R, typename M>
struct EmbedEntry {
  M R::*member;
};

template <typename B>
struct EmbedBaseEntry {};

template <typename R, typename M>
constexpr FieldEntry<R, M> Field(const char* name, M R::*member) {
  return {name, member};
}

template <typename R, typename M>
constexpr EmbedEntry<R, M> Embed(M R::*member) {
  return {member};
}

template <typename B>
constexpr EmbedBaseEntry<B> EmbedBase() {
  return {};
}

template <typename... Entries>
constexpr std::tuple<Entries...> Fields(Entries... entries) {
  return {entries...};
}

// The name that excludes a field.
inline constexpr std::string_view kExcludedField = "-";

// Whether `name` matches ^[a-z][a-z0-9_]*$.
bool IsValidAttributeName(std::string_view name);

namespace field_table_internal {

template <typename T>
struct EntryTraits;
template <typename R, typename M>
struct EntryTraits<FieldEntry<R, M>> {
  static constexpr bool kField = true;
};
template <typename R, typename M>
struct EntryTraits<EmbedEntry<R, M>> {
  static constexpr bool kField = false;
  using Embedded = M;
};
template <typename B>
struct EntryTraits<EmbedBaseEntry<B>> {
  static constexpr bool kField = false;
  using Embedded = B;
};

template <typename R>
zestor::Error CollectNames(std::vector<std::string>& names, std::set<std::string>& seen);

template <typename R, typename Entry>
zestor::Error CollectEntry(size_t index, const Entry& entry, std::vector<std::string>& names,
                           std::set<std::string>& seen) {
  using Traits = EntryTraits<Entry>;
  if constexpr (Traits::kField) {
    const std::string name = entry.name == nullptr ? std::string() : std::string(entry.name);
    if (name == kExcludedField) return {};
    if (name.empty()) {
      return zestor::Error::New(zestor::Format("field %zu of %s has no attribute name", index,
                                               NativeTypeName<R>().c_str()));
    }
    if (!IsValidAttributeName(name)) {
      return zestor::Error::New(zestor::Format(
          "field %zu of %s: invalid attribute name %s, must only use lowercase letters, "
          "underscores, and numbers, and must start with a letter",
          index, NativeTypeName<R>().c_str(), zestor::Quote(name).c_str()));
    }
    if (!seen.insert(name).second) {
      return zestor::Error::New(zestor::Format("field %zu of %s: attribute name %s is used twice",
                                               index, NativeTypeName<R>().c_str(),
                                               zestor::Quote(name).c_str()));
    }
    names.push_back(name);
    return {};
  } else {
    using Embedded = typename Traits::Embedded;
    if constexpr (Record<Embedded>) {
      return CollectNames<Embedded>(names, seen);
    } else if constexpr (std::is_pointer_v<Embedded> || requires(const Embedded& e) { *e; }) {
      return zestor::Error::New(zestor::Format(
          "field %zu of %s embeds %s by reference; embedded records must be held by value", index,
          NativeTypeName<R>().c_str(), NativeTypeName<Embedded>().c_str()));
    } else {
      return zestor::Error::New(
          zestor::Format("field %zu of %s embeds %s, which has no field table", index,
                         NativeTypeName<R>().c_str(), NativeTypeName<Embedded>().c_str()));
    }
  }
}

template <typename R>
zestor::Error CollectNames(std::vector<std::string>& names, std::set<std::string>& seen) {
  const auto entries = R::OvsdkFields();
  zestor::Error error;
  size_t index = 0;
  std::apply(
      [&](const auto&... entry) {
        ((error = error ? error : CollectEntry<R>(index++, entry, names, seen)), ...);
      },
      entries);
  return error;
}

template <typename Record, typename Entry, typename F>
bool VisitEntry(Record& record, const Entry& entry, F& visit);

template <typename Record, typename F>
bool VisitRecord(Record& record, F& visit) {
  const auto entries = std::remove_const_t<Record>::OvsdkFields();
  return std::apply([&](const auto&... entry) { return (VisitEntry(record, entry, visit) && ...); },
                    entries);
}

template <typename Record, typename Entry, typename F>
bool VisitEntry(Record& record, const Entry& entry, F& visit) {
  using Traits = EntryTraits<Entry>;
  if constexpr (Traits::kField) {
    const std::string_view name = entry.name == nullptr ? std::string_view() : entry.name;
    if (name == kExcludedField || name.empty()) return true;
    return visit(name, record.*entry.member);
  } else if constexpr (reflect::Record<typename Traits::Embedded>) {
    if constexpr (requires { entry.member; }) {
      return VisitRecord(record.*entry.member, visit);
    } else {
      using Base = std::conditional_t<std::is_const_v<Record>, const typename Traits::Embedded,
                                      typename Traits::Embedded>;
      return VisitRecord(static_cast<Base&>(record), visit);
    }
  } else {
    return true;  // refused by FieldNames before any visit
  }
}

}  // namespace field_table_internal

// The attribute names of record R in table order, embedded records' names in
// place of the embedding entry; or the first fault of the table.
template <Record R>
zestor::Result<std::vector<std::string>> FieldNames() {
  std::vector<std::string> names;
  std::set<std::string> seen;
  zestor::Error error = field_table_internal::CollectNames<R>(names, seen);
  if (error) return error;
  return names;
}

// Calls visit(name, member) for every named field of `record` (R may be
// const), in the order of FieldNames, until visit returns false. Returns
// whether every call returned true. Only for records whose FieldNames succeed.
template <typename R, typename F>
bool ForEachField(R& record, F&& visit) {
  return field_table_internal::VisitRecord(record, visit);
}

}  // namespace reflect
