/*
 * Turns one logging call into at most one record. Configured and call fields are merged into a
 * flat list with keys at even and values at odd positions, which the omission rules and then the
 * masking rules walk in steps of two. Omission runs on the merged, still unmasked data, so its
 * rules match the original message. The list refers to texts held elsewhere, so whatever masking
 * produces is kept in locals that outlive the final call to the logger.
 */
#include "logging/ovsdklog/write_record.h"

#include <algorithm>
#include <array>
#include <forward_list>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace ovsdklog {
namespace {

constexpr std::string_view kMask = "***";

// A vector that keeps its first N elements on the stack; for trivially
// copyable elements, so nothing needs destroying.
template <typename T, size_t N>
class InlineVector {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  void push_back(const T& value) {
    // An empty heap_ means the elements are still inline. The push after the Nth copies them over,
    // and from then on heap_ holds everything; nothing is ever removed, so the switch happens
    // once. Pointers from data() don't survive it.
    if (heap_.empty()) {
      if (size_ < N) {
        new (&Inline()[size_]) T(value);
        ++size_;
        return;
      }
      heap_.assign(Inline(), Inline() + size_);
    }
    heap_.push_back(value);
    ++size_;
  }
  T* data() { return heap_.empty() ? Inline() : heap_.data(); }
  size_t size() const { return size_; }
  T& operator[](size_t i) { return data()[i]; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }

 private:
  // The elements are created by placement new in raw bytes, so std::launder is needed to reach
  // them through a pointer to that storage.
  T* Inline() { return std::launder(reinterpret_cast<T*>(storage_)); }
  alignas(T) unsigned char storage_[N * sizeof(T)];
  size_t size_ = 0;
  std::vector<T> heap_;
};

const LoggerOpts& EmptyOpts() {
  // Allocated once and never destroyed, so it can still be used by code that logs while static
  // objects are being torn down.
  static const LoggerOpts* const empty = new LoggerOpts();
  return *empty;
}

bool Contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// Rules apply one after another, regexes first, so a later rule sees the masks that earlier ones
// put in.
bool MaskText(std::string& text, const std::vector<Regex>& regexes,
              const std::vector<std::string>& strings) {
  bool changed = false;
  for (const Regex& regex : regexes) {
    if (RE2::GlobalReplace(&text, *regex, re2::StringPiece(kMask.data(), kMask.size())) > 0) {
      changed = true;
    }
  }
  for (const std::string& search : strings) {
    if (search.empty()) continue;  // would insert the mask between every byte
    // The search resumes behind the inserted mask; otherwise a search string such as "*" would
    // match its own replacement forever. For "aaaa" and "aa" the text goes to "***aa", then from
    // position 3 to "******".
    for (size_t pos = text.find(search); pos != std::string::npos;
         pos = text.find(search, pos + kMask.size())) {
      text.replace(pos, search.size(), kMask);
      changed = true;
    }
  }
  return changed;
}

void WriteRecord(logging::Logger& logger, const LoggerOpts* opts, logging::Level level,
                 std::string_view message, std::span<const logging::Arg> additional,
                 const std::source_location& location) {
  // The structured logger would drop the record; none of the work below has
  // any other effect.
  if (level < logger.GetLevel()) return;
  const LoggerOpts& o = opts != nullptr ? *opts : EmptyOpts();

  // Keys at even positions, values at odd ones.
  InlineVector<logging::Arg, 48> args;
  o.Fields.ForEach([&args](const std::string& key, const logging::Value& value) {
    args.push_back(logging::Arg(key));
    args.push_back(logging::Arg(value));
  });
  for (size_t i = 0; i < additional.size(); i += 2) {
    if (!additional[i].IsText()) continue;
    std::string_view key = additional[i].AsText();
    // A last key without a value gets a default Arg, which keeps the list in complete pairs.
    logging::Arg value = i + 1 < additional.size() ? additional[i + 1] : logging::Arg();
    bool replaced = false;
    // The scan covers configured fields and call fields added so far, so keys stay unique and a
    // replaced value keeps its first position. A configured b=true followed by a call's b=false
    // leaves the single pair b=false.
    for (size_t k = 0; k < args.size(); k += 2) {
      if (args[k].text() == key) {
        args[k + 1] = value;
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      args.push_back(logging::Arg(key));
      args.push_back(value);
    }
  }

  // Omission.
  if (!o.OmitLogWithFieldKeys.empty()) {
    for (size_t k = 0; k < args.size(); k += 2) {
      if (Contains(o.OmitLogWithFieldKeys, args[k].text())) return;
    }
  }
  for (const Regex& regex : o.OmitLogWithMessageRegexes) {
    if (RE2::PartialMatch(re2::StringPiece(message.data(), message.size()), *regex)) return;
  }
  for (const std::string& text : o.OmitLogWithMessageStrings) {
    if (message.find(text) != std::string_view::npos) return;
  }

  // Masking.
  // Stable storage the Args point into; allocates nothing while unused.
  std::forward_list<std::string> masked_values;
  if (!o.MaskFieldValuesWithFieldKeys.empty()) {
    for (size_t k = 0; k < args.size(); k += 2) {
      if (Contains(o.MaskFieldValuesWithFieldKeys, args[k].text())) {
        args[k + 1] = logging::Arg(kMask);
      }
    }
  }
  if (!o.MaskAllFieldValuesRegexes.empty() || !o.MaskAllFieldValuesStrings.empty()) {
    for (size_t k = 1; k < args.size(); k += 2) {
      // Numbers and booleans aren't searched: 42 stays 42 even under a regex for digits.
      if (!args[k].IsText()) continue;
      std::string text(args[k].AsText());
      if (MaskText(text, o.MaskAllFieldValuesRegexes, o.MaskAllFieldValuesStrings)) {
        // List nodes don't move when others are added, so Args made for earlier values stay valid.
        // In a growing vector, short strings would move together with their characters.
        masked_values.push_front(std::move(text));
        args[k] = logging::Arg(std::string_view(masked_values.front()));
      }
    }
  }
  std::string masked_message;
  if (!o.MaskMessageRegexes.empty() || !o.MaskMessageStrings.empty()) {
    masked_message = message;
    if (MaskText(masked_message, o.MaskMessageRegexes, o.MaskMessageStrings)) {
      // From here the message views masked_message, which is declared outside this block so that
      // it is still alive for LogRecord.
      message = masked_message;
    }
  }

  logger.LogRecord(level, message, std::span<const logging::Arg>(args.data(), args.size()),
                   location);
}

}  // namespace ovsdklog
