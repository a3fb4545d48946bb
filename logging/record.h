// One record as the two formats see it, and the formatters. Internal to the
// logger.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_string.h"
#include "logging/level.h"
#include "logging/logger_options.h"
#include "logging/time_layout.h"
#include "logging/value.h"

namespace logging {

struct FieldRef {
  Arg key;
  Arg value;
};

// A list that keeps its first N items on the stack without initialising
// them, for the per-record field lists: saves 4.6 k of 174 k instructions per
// CallFunction with records written, against std::vector with reserve.
template <typename T, size_t N>
class InlineList {
 public:
  InlineList() = default;
  InlineList(const InlineList&) = delete;
  InlineList& operator=(const InlineList&) = delete;

  void push_back(const T& item) {
    if (size_ < N) [[likely]] {
      std::memcpy(static_cast<void*>(&storage_[size_ * sizeof(T)]), &item, sizeof(T));
      ++size_;
    } else {
      Spill(item);
    }
  }
  T* data() { return size_ > N ? heap_.data() : std::launder(reinterpret_cast<T*>(storage_)); }
  const T* data() const {
    return size_ > N ? heap_.data() : std::launder(reinterpret_cast<const T*>(storage_));
  }
  size_t size() const { return size_; }
  T& operator[](size_t i) { return data()[i]; }

 private:
  [[gnu::noinline]] void Spill(const T& item) {
    if (heap_.empty()) heap_.assign(data(), data() + N);
    heap_.push_back(item);
    ++size_;
  }

  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  alignas(T) unsigned char storage_[N * sizeof(T)];
  size_t size_ = 0;
  std::vector<T> heap_;
};

using FieldRefs = InlineList<FieldRef, 16>;

struct Record {
  Level level;
  std::string_view message;
  bool has_time = false;
  Time time;
  const std::source_location* location = nullptr;  // null when locations are off
  std::string_view name;
  FieldRefs* fields = nullptr;  // implied fields then the call's
  std::string_view stacktrace;
  bool has_stacktrace = false;
};

struct LineStyle {
  const TimeLayout* layout;
  bool header_color = false;
  bool field_color = false;
};

// Appends the line form of `record`, ending in a line end.
void FormatLine(std::string& out, const Record& record, const LineStyle& style);

// Appends the JSON form of `record` and a line end. When a value has no JSON
// form, appends instead the fixed members with "@warn". `scratch` is reused
// storage for texts built on the way.
void FormatJSON(std::string& out, const Record& record, const TimeLayout& layout,
                zestor::HtmlEscaping html, std::string& scratch);

// The ANSI colour code of a level, or nullptr for levels without one.
const char* LevelColorCode(Level level);

}  // namespace logging
