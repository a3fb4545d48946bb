// The JSON form of a record: one object per line, members in ascending byte
// order of their keys, a later member replacing an earlier one of the same key.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "logging/json_writer.h"
#include "logging/record.h"
#include "logging/render.h"

namespace logging {
namespace {

struct Member {
  std::string_view key;
  Arg value;
  bool fixed = false;  // a member the logger adds; wins over a field of its key
  // Known to need no escaping; otherwise WriteMembers finds out.
  bool plain_key = false;
  bool plain_value = false;
  bool skip = false;  // replaced by a later member of the same key
};
using Members = InlineList<Member, 24>;

// Byte order of two keys. Keys are short, often with a common prefix
// ("ov_..."): the first eight bytes are compared as one number.
inline bool KeyLess(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
  if (n >= 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data(), 8);
    std::memcpy(&y, b.data(), 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y);
    i = 8;
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

// Whether `a` goes before `b`: by key, fields before fixed members of the
// same key.
inline bool Before(const Member& a, const Member& b) {
  if (KeyLess(a.key, b.key)) return true;
  return !a.fixed && b.fixed && a.key == b.key;
}

// Sorts by key, keeping fields of equal keys in their original order and
// fixed members after them.
void SortMembers(Members& m) {
  Member* d = m.data();
  const size_t n = m.size();
  for (size_t i = 1; i < n; ++i) {
    const Member item = d[i];
    size_t j = i;
    while (j > 0 && Before(item, d[j - 1])) {
      d[j] = d[j - 1];
      --j;
    }
    d[j] = item;
  }
}

// Writes the sorted members, the last of each run of equal keys winning.
// Members whose key and text value need no escaping, nearly all of them, are
// copied straight into room made once for the whole record; the others go
// through the general writers.
bool WriteMembers(std::string& out, Members& m, bool escape_html) {
  size_t bound = 3;  // "{", "}" and the line end
  for (size_t i = 0; i < m.size(); ++i) {
    Member& member = m[i];
    member.skip = i + 1 < m.size() && !KeyLess(member.key, m[i + 1].key);
    if (member.skip) continue;
    if (!member.plain_key) member.plain_key = IsPlainJSONString(member.key, escape_html);
    if (!member.plain_value) {
      member.plain_value = member.value.kind() == ValueKind::kText &&
                           IsPlainJSONString(member.value.text(), escape_html);
    }
    // ',' '"' key '"' ':' and, for a plain value, '"' value '"'.
    bound += member.key.size() + 4 + (member.plain_value ? member.value.text().size() + 2 : 0);
  }

  const size_t start = out.size();
  out.resize(start + bound);
  char* p = out.data() + start;
  // Hands the buffer to a general writer and makes room again afterwards:
  // what is still unused covers every member after this one.
  const auto general = [&](const auto& write) {
    const size_t pos = static_cast<size_t>(p - out.data());
    const size_t rest = out.size() - pos;
    out.resize(pos);
    const bool ok = write();
    const size_t end = out.size();
    out.resize(end + rest);
    p = out.data() + end;
    return ok;
  };
  const auto copy = [&p](std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  };

  *p++ = '{';
  bool first = true;
  for (size_t i = 0; i < m.size(); ++i) {
    const Member& member = m[i];
    if (member.skip) continue;
    if (!first) *p++ = ',';
    first = false;
    if (member.plain_key) {
      *p++ = '"';
      copy(member.key);
      *p++ = '"';
      *p++ = ':';
    } else {
      general([&] {
        AppendJSONString(out, member.key, escape_html);
        out += ':';
        return true;
      });
    }
    if (member.plain_value) {
      *p++ = '"';
      copy(member.value.text());
      *p++ = '"';
    } else if (!general([&] { return AppendJSONValue(out, member.value, escape_html); })) {
      return false;
    }
  }
  *p++ = '}';
  *p++ = '\n';
  out.resize(static_cast<size_t>(p - out.data()));
  return true;
}

}  // namespace

void FormatJSON(std::string& out, const Record& r, const TimeLayout& layout, bool escape_html,
                std::string& scratch) {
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
    scratch += ':';
    AppendText(scratch, Arg(r.location->line()));
  }
  const size_t caller_end = scratch.size();
  // Offsets of non-text keys, rendered after the fixed texts.
  InlineList<size_t, 8> key_ends;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i].key.IsText()) {
      AppendText(scratch, fields[i].key);
      key_ends.push_back(scratch.size());
    }
  }
  const std::string_view texts(scratch);

  // The fixed members go first, in their sorted order, so that sorting
  // rarely has to move them.
  const auto fixed = [&](Members& m) {
    if (r.location != nullptr) {
      m.push_back({"@caller", Arg(texts.substr(time_end, caller_end - time_end)), true, true});
    }
    m.push_back({"@level", Arg(LevelJSONName(r.level)), true, true, true});
    m.push_back({"@message", Arg(r.message), true, true});
    if (!r.name.empty()) m.push_back({"@module", Arg(r.name), true, true});
    if (r.has_time) m.push_back({"@timestamp", Arg(texts.substr(0, time_end)), true, true});
    if (r.has_stacktrace) m.push_back({"stacktrace", Arg(r.stacktrace), true, true});
  };

  Members members;
  fixed(members);
  size_t key_index = 0;
  size_t key_start = caller_end;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string_view key;
    if (fields[i].key.IsText()) {
      key = fields[i].key.AsText();
    } else {
      const size_t end = key_ends[key_index++];
      key = texts.substr(key_start, end - key_start);
      key_start = end;
    }
    members.push_back({key, fields[i].value});
  }
  SortMembers(members);

  const size_t start = out.size();
  if (WriteMembers(out, members, escape_html)) return;

  out.resize(start);
  Members fallback;
  fixed(fallback);
  fallback.push_back(
      {"@warn", Arg("logging contained values that don't serialize to json"), true, true, true});
  SortMembers(fallback);
  WriteMembers(out, fallback, escape_html);
}

}  // namespace logging
