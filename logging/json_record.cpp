// The JSON form of a record: one object per line, members in ascending byte
// order of their keys, a later member replacing an earlier one of the same key.
// Ordering by key prefixes, merging with the fixed members and writing into
// room made once save 24 k of 170 k instructions per CallFunction, against a
// stable sort of all members written with the general writers.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "common/json_string.h"
#include "logging/record.h"
#include "logging/render.h"

namespace logging {
namespace {

// The first eight bytes of a key as a big-endian number, zero-padded: when
// two prefixes differ, they order their keys as the keys' bytes do. Keys are
// short, often with a common start ("ov_..."), so most comparisons end here.
constexpr uint64_t KeyPrefix(std::string_view key) {
  uint64_t x = 0;
  if (!std::is_constant_evaluated() && key.size() >= 8) {
    std::memcpy(&x, key.data(), 8);
    return __builtin_bswap64(x);
  }
  const size_t n = key.size() < 8 ? key.size() : 8;
  for (size_t i = 0; i < n; ++i) {
    x |= uint64_t{static_cast<unsigned char>(key[i])} << (56 - 8 * i);
  }
  return x;
}

struct Member {
  uint64_t prefix;
  std::string_view key;
  Arg value;
};

// Byte order of keys whose prefixes are equal.
[[gnu::noinline]] bool KeyLessSlow(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  const int c = std::memcmp(a.data(), b.data(), n);
  return c != 0 ? c < 0 : a.size() < b.size();
}
inline bool Less(const Member& a, const Member& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  return KeyLessSlow(a.key, b.key);
}
inline bool SameKey(const Member& a, const Member& b) {
  return a.prefix == b.prefix && a.key == b.key;
}

// Room for a value written by the fast paths: texts between quotes, and the
// scalars that have a short fixed form.
inline size_t ValueBound(const Arg& v) {
  switch (v.kind()) {
    case ValueKind::kText:
      return v.text().size() + 2;
    case ValueKind::kInt:
    case ValueKind::kUint:
      return 20;
    case ValueKind::kBool:
    case ValueKind::kNull:
      return 5;
    default:
      return 0;
  }
}

// Up to seven members the logger adds, in their key order; each wins over a
// field of its key. Their keys need no escaping.
struct FixedMembers {
  Member items[7];
  size_t size = 0;
  void Add(const Member& m) {
    items[size++] = m;
    bound += m.key.size() + 4 + ValueBound(m.value);
  }
  size_t bound = 0;
};

struct FixedKey {
  uint64_t prefix;
  std::string_view key;
};
constexpr FixedKey Fixed(std::string_view key) { return FixedKey{KeyPrefix(key), key}; }

// The members in output order: the call's fields sorted stably (equal keys
// keep their order) merged with the fixed members, which go after fields of
// the same key.
class Merged {
 public:
  Merged(const InlineList<Member, 24>& fields, const FixedMembers& fixed)
      : f_(fields.data()), n_(fields.size()), fixed_(fixed) {
    // Insertion sort of indices: fields arrive nearly sorted (the logger's
    // own fields are kept in order), so this is close to one pass.
    for (size_t i = 0; i < n_; ++i) {
      index_.push_back(static_cast<uint32_t>(i));
      uint32_t* d = index_.data();
      size_t j = i;
      while (j > 0 && Less(f_[i], f_[d[j - 1]])) {
        d[j] = d[j - 1];
        --j;
      }
      d[j] = static_cast<uint32_t>(i);
    }
  }
  // The next member, or null after the last; `fixed` tells whether it is one
  // of the fixed members.
  const Member* Next(bool& fixed) {
    if (a_ < n_ && (b_ == fixed_.size || !Less(fixed_.items[b_], f_[index_[a_]]))) {
      fixed = false;
      return &f_[index_[a_++]];
    }
    fixed = true;
    return b_ < fixed_.size ? &fixed_.items[b_++] : nullptr;
  }

 private:
  const Member* f_;
  size_t n_;
  const FixedMembers& fixed_;
  InlineList<uint32_t, 24> index_;
  size_t a_ = 0, b_ = 0;
};

// Room in `out` for the fast paths, made once per record; the general
// writers append to `out` itself, and the room is made again after them.
class Room {
 public:
  Room(std::string& out, size_t bound) : out_(out) {
    const size_t start = out.size();
    out.resize(start + bound);
    p_ = out.data() + start;
  }
  char*& p() { return p_; }
  // Hands `out` to `write` at the current position; what is still unused
  // covers every member after the one being written.
  template <typename Fn>
  bool General(const Fn& write) {
    const size_t pos = static_cast<size_t>(p_ - out_.data());
    const size_t rest = out_.size() - pos;
    out_.resize(pos);
    const bool ok = write(out_);
    const size_t end = out_.size();
    out_.resize(end + rest);
    p_ = out_.data() + end;
    return ok;
  }
  void Finish() { out_.resize(static_cast<size_t>(p_ - out_.data())); }

 private:
  std::string& out_;
  char* p_;
};

// Writes `"text"` at `p` when it needs no escaping.
inline bool PlainString(char*& p, std::string_view text, zestor::HtmlEscaping html) {
  if (!zestor::CopyIfPlainJSONString(p + 1, text, html)) return false;
  p[0] = '"';
  p[text.size() + 1] = '"';
  p += text.size() + 2;
  return true;
}

// Writes the members in `order`, the last of each run of equal keys winning.
// `bound` is 3 ("{", "}" and the line end) plus, for each member, the size
// of its key + 4 and its ValueBound.
bool WriteMembers(std::string& out, Merged& order, size_t bound, zestor::HtmlEscaping html) {
  Room room(out, bound);
  char*& p = room.p();
  *p++ = '{';
  bool first = true;
  bool next_fixed = false;
  const Member* next = order.Next(next_fixed);
  while (next != nullptr) {
    const Member& member = *next;
    const bool fixed = next_fixed;
    next = order.Next(next_fixed);
    if (next != nullptr && SameKey(member, *next)) continue;
    if (!first) *p++ = ',';
    first = false;
    if (fixed) {  // the fixed keys need no escaping
      *p = '"';
      std::memcpy(p + 1, member.key.data(), member.key.size());
      p += member.key.size() + 1;
      *p++ = '"';
      *p++ = ':';
    } else if (PlainString(p, member.key, html)) {
      *p++ = ':';
    } else {
      room.General([&](std::string& o) {
        zestor::AppendJSONString(o, member.key, html);
        o += ':';
        return true;
      });
    }
    const Arg& v = member.value;
    switch (v.kind()) {
      case ValueKind::kText:
        if (PlainString(p, v.text(), html)) continue;
        break;
      case ValueKind::kInt:
        p = std::to_chars(p, p + 20, v.int_value()).ptr;
        continue;
      case ValueKind::kUint:
        p = std::to_chars(p, p + 20, v.uint_value()).ptr;
        continue;
      case ValueKind::kBool:
        if (v.bool_value()) {
          std::memcpy(p, "true", 4);
          p += 4;
        } else {
          std::memcpy(p, "false", 5);
          p += 5;
        }
        continue;
      case ValueKind::kNull:
        std::memcpy(p, "null", 4);
        p += 4;
        continue;
      default:
        break;
    }
    if (!room.General([&](std::string& o) { return AppendJSONValue(o, v, html); })) {
      return false;
    }
  }
  *p++ = '}';
  *p++ = '\n';
  room.Finish();
  return true;
}

// An owning value seen through the Arg of its scalar, so that the fast
// paths take it; lists and maps stay as they are.
inline Arg Direct(const Arg& a) {
  if (a.kind() != ValueKind::kValue) return a;
  const ValueKind k = a.value().kind();
  if (k == ValueKind::kList || k == ValueKind::kMap) return a;
  return ViewOf(a.value());
}

constexpr FixedKey kCallerKey = Fixed("@caller");
constexpr FixedKey kLevelKey = Fixed("@level");
constexpr FixedKey kMessageKey = Fixed("@message");
constexpr FixedKey kModuleKey = Fixed("@module");
constexpr FixedKey kTimestampKey = Fixed("@timestamp");
constexpr FixedKey kStacktraceKey = Fixed("stacktrace");
constexpr FixedKey kWarnKey = Fixed("@warn");

Member With(const FixedKey& k, Arg value) { return Member{k.prefix, k.key, value}; }

}  // namespace

void FormatJSON(std::string& out, const Record& r, const TimeLayout& layout,
                zestor::HtmlEscaping html, std::string& scratch) {
  // Texts made for this record live in `scratch`, laid out once so that the
  // views into it stay valid: the timestamp, the caller, then any keys that
  // are not texts.
  FieldRefs& fields = *r.fields;
  scratch.clear();
  size_t time_end = 0;
  if (r.has_time) {
    layout.Append(scratch, r.time);
    time_end = scratch.size();
  }
  if (r.location != nullptr) {
    scratch += r.location->file_name();
    char line[12];
    scratch += ':';
    scratch.append(line, std::to_chars(line, line + sizeof line, r.location->line()).ptr);
  }
  const size_t caller_end = scratch.size();
  // Offsets of non-text keys, rendered after the fixed texts.
  InlineList<size_t, 8> key_ends;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Arg& key = fields[i].key;
    if (key.kind() != ValueKind::kText && !key.IsText()) {
      AppendText(scratch, key);
      key_ends.push_back(scratch.size());
    }
  }
  const std::string_view texts(scratch);

  FixedMembers fixed;
  if (r.location != nullptr) {
    fixed.Add(With(kCallerKey, Arg(texts.substr(time_end, caller_end - time_end))));
  }
  fixed.Add(With(kLevelKey, Arg(LevelJSONName(r.level))));
  fixed.Add(With(kMessageKey, Arg(r.message)));
  if (!r.name.empty()) fixed.Add(With(kModuleKey, Arg(r.name)));
  if (r.has_time) fixed.Add(With(kTimestampKey, Arg(texts.substr(0, time_end))));
  if (r.has_stacktrace) fixed.Add(With(kStacktraceKey, Arg(r.stacktrace)));

  InlineList<Member, 24> members;
  size_t bound = 3 + fixed.bound;
  size_t key_index = 0;
  size_t key_start = caller_end;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Arg& k = fields[i].key;
    std::string_view key;
    if (k.kind() == ValueKind::kText) {
      key = k.text();
    } else if (k.IsText()) {
      key = k.AsText();
    } else {
      const size_t end = key_ends[key_index++];
      key = texts.substr(key_start, end - key_start);
      key_start = end;
    }
    const Arg value = Direct(fields[i].value);
    members.push_back(Member{KeyPrefix(key), key, value});
    bound += key.size() + 4 + ValueBound(value);
  }

  const size_t start = out.size();
  {
    Merged order(members, fixed);
    if (WriteMembers(out, order, bound, html)) return;
  }

  // A value without a JSON form: the fixed members and a warning instead.
  out.resize(start);
  InlineList<Member, 24> none;
  const Member warn = With(kWarnKey, Arg("logging contained values that don't serialize to json"));
  FixedMembers fallback;
  bool warned = false;
  for (size_t i = 0; i < fixed.size; ++i) {
    if (!warned && Less(warn, fixed.items[i])) {
      fallback.Add(warn);
      warned = true;
    }
    fallback.Add(fixed.items[i]);
  }
  if (!warned) fallback.Add(warn);
  Merged order(none, fallback);
  WriteMembers(out, order, 3 + fallback.bound, html);
}

}  // namespace logging
