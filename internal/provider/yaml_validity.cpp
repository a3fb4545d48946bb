#include "internal/provider/yaml_validity.h"

#include <libfyaml.h>

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/text.h"

namespace provider {
namespace {

// Saturation point of node counts, far above any real document.
constexpr std::uint64_t kCountCap = std::uint64_t{1} << 62;

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return std::min(kCountCap, std::min(a, kCountCap) + std::min(b, kCountCap));
}

// YAML's printable characters: tab, line feed, carriage return, the printable
// ASCII range, U+0085 and the rest of Unicode except C1 controls, surrogates
// and U+FFFE/U+FFFF.
bool IsPrintableUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    size_t size;
    const char32_t cp = zestor::DecodeUtf8(text, pos, size);
    if (cp == 0xFFFD && size == 1) return false;  // invalid UTF-8
    pos += size;
    const bool printable = cp == 0x09 || cp == 0x0A || cp == 0x0D || (cp >= 0x20 && cp <= 0x7E) ||
                           cp == 0x85 || (cp >= 0xA0 && cp <= 0xD7FF) ||
                           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
    if (!printable) return false;
  }
  return true;
}

std::string_view TokenText(fy_token* token) {
  if (token == nullptr) return {};
  size_t size = 0;
  const char* text = fy_token_get_text(token, &size);
  return text == nullptr ? std::string_view() : std::string_view(text, size);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The value of a single-quoted scalar from its source between the quotes:
// "''" is one quote; a line break with the blanks around it folds to one
// space, or to n-1 line feeds when n breaks follow each other. libfyaml's own
// text of such scalars is wrong or leaks memory when "''" repeats, so it is
// decoded here. The parser has checked the syntax.
std::string SingleQuotedText(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  size_t line_start = 0;  // where the current line's text begins in `out`
  for (size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (c == '\'') {
      out += '\'';
      i += 2;
    } else if (c == '\n' || c == '\r') {
      while (out.size() > line_start && IsBlank(out.back())) out.pop_back();
      size_t breaks = 0;
      while (i < source.size()) {
        if (source[i] == '\r' || source[i] == '\n') {
          if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
          ++breaks;
          ++i;
        } else if (IsBlank(source[i])) {
          ++i;
        } else {
          break;
        }
      }
      if (breaks == 1) {
        out += ' ';
      } else {
        out.append(breaks - 1, '\n');
      }
      line_start = out.size();
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

void DiscardDiagnostic(fy_diag*, void*, const char*, size_t) {}

struct DiagDeleter {
  void operator()(fy_diag* diag) const { fy_diag_destroy(diag); }
};
struct ParserDeleter {
  void operator()(fy_parser* parser) const { fy_parser_destroy(parser); }
};

// One event, released with the parser that made it.
class Event {
 public:
  Event(fy_parser* parser, fy_event* event) : parser_(parser), event_(event) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() {
    if (event_ != nullptr) fy_parser_event_free(parser_, event_);
  }
  fy_event* get() const { return event_; }

 private:
  fy_parser* parser_;
  fy_event* event_;
};

// The value of a scalar. `input` is the text being parsed.
std::string ScalarText(const fy_event_scalar_data& scalar, std::string_view input) {
  if (fy_token_scalar_style(scalar.value) == FYSS_SINGLE_QUOTED) {
    const fy_mark* start = fy_token_start_mark(scalar.value);
    const fy_mark* end = fy_token_end_mark(scalar.value);
    if (start == nullptr || end == nullptr || start->input_pos > end->input_pos ||
        end->input_pos > input.size()) {
      return {};
    }
    return SingleQuotedText(input.substr(start->input_pos, end->input_pos - start->input_pos));
  }
  return std::string(TokenText(scalar.value));
}

// A plain scalar that the core schema reads as null.
bool IsNullScalar(const fy_event_scalar_data& scalar) {
  if (fy_token_scalar_style(scalar.value) != FYSS_PLAIN) return false;
  // The tag token's text is the resolved tag: "!!null" reads as below.
  if (scalar.tag != nullptr && TokenText(scalar.tag) != "tag:yaml.org,2002:null") return false;
  const std::string_view text = TokenText(scalar.value);
  return text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL";
}

// The parser reads ahead without bound while a node might still turn out to
// be a mapping key, keeping a few hundred bytes per token (a 10 MiB flow
// document costs about 1 GiB). This input meters what the parser reads
// between two events and ends the input early, flagging an overrun, beyond
// kMaxYAMLLookahead bytes or kMaxYAMLLookaheadTokens possible token starts.
class MeteredInput {
 public:
  explicit MeteredInput(std::string_view input) : input_(input) {}

  static ssize_t Read(void* user, void* buf, size_t count) {
    return static_cast<MeteredInput*>(user)->ReadSome(static_cast<char*>(buf), count);
  }

  void EventReported() {
    bytes_since_event_ = 0;
    tokens_since_event_ = 0;
  }
  bool overrun() const { return overrun_; }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool IsFlowIndicator(char c) {
    return c == '[' || c == ']' || c == '{' || c == '}' || c == ',';
  }

  ssize_t ReadSome(char* buf, size_t count) {
    if (read_ >= input_.size() || overrun_) return 0;
    if (bytes_since_event_ >= kMaxYAMLLookahead || tokens_since_event_ >= kMaxYAMLLookaheadTokens) {
      // An end of input, not an error: the parser loops on read errors.
      overrun_ = true;
      return 0;
    }
    const size_t n =
        std::min({count, input_.size() - read_, kMaxYAMLLookahead - bytes_since_event_});
    std::memcpy(buf, input_.data() + read_, n);
    // A token starts at most at each flow indicator and after each blank.
    for (size_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (IsFlowIndicator(c) || (IsSpace(previous_) && !IsSpace(c))) ++tokens_since_event_;
      previous_ = c;
    }
    read_ += n;
    bytes_since_event_ += n;
    return static_cast<ssize_t>(n);
  }

  std::string_view input_;
  size_t read_ = 0;
  size_t bytes_since_event_ = 0;
  size_t tokens_since_event_ = 0;
  char previous_ = '\n';
  bool overrun_ = false;
};

// Whether the directives before the first document hold at most
// kMaxYAMLTagDirectives %TAG lines (the parser's handling of them is
// quadratic).
bool FewTagDirectives(std::string_view text) {
  size_t tags = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line[0] == '%') {
      if (line.substr(0, 4) == "%TAG" && ++tags > kMaxYAMLTagDirectives) return false;
    } else if (line.find_first_not_of(" \t\r") != std::string_view::npos && line[0] != '#') {
      break;  // the first document begins
    }
    pos = end + 1;
  }
  return true;
}

// A flow collection that opens the first document (after blank and comment
// lines and a "---" line) would make the parser read the whole document
// ahead, as it might be a key. As a key it could never be valid here, so it
// is parsed after "--- ", where no key can start on that line. Returns the
// text to parse, or an empty string when the text stays as it is.
std::string MarkFlowRoot(std::string_view text) {
  const size_t start = text.substr(0, 3) == "\xef\xbb\xbf" ? 3 : 0;
  const auto at_line_start = [&](size_t i) {
    return i == start || text[i - 1] == '\n' || text[i - 1] == '\r';
  };
  bool marker_seen = false;
  size_t i = start;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\n' || c == '\r') {
      ++i;
    } else if (c == '#' && (at_line_start(i) || text[i - 1] == ' ')) {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    } else if (!marker_seen && at_line_start(i) && text.substr(i, 3) == "---" &&
               (i + 3 == text.size() || text[i + 3] == ' ' || text[i + 3] == '\n' ||
                text[i + 3] == '\r')) {
      marker_seen = true;
      i += 3;
    } else {
      break;
    }
  }
  if (i == text.size() || (text[i] != '{' && text[i] != '[')) return {};
  std::string marked = "--- ";
  marked.append(text.substr(i));
  return marked;
}

// Walks the events of the first document and applies the checks that the
// parser does not make.
class DocumentChecker {
 public:
  // `input` is the text being parsed; it must outlive the checker.
  explicit DocumentChecker(std::string_view input) : input_(input) {}

  // Takes one event of the document; returns false when the document is
  // invalid.
  bool Take(const fy_event& event) {
    switch (event.type) {
      case FYET_SCALAR:
        return TakeScalar(event.scalar);
      case FYET_ALIAS:
        return TakeAlias(TokenText(event.alias.anchor));
      case FYET_MAPPING_START:
        return TakeCollectionStart(Collection::kMapping, event.mapping_start.anchor);
      case FYET_SEQUENCE_START:
        return TakeCollectionStart(Collection::kSequence, event.sequence_start.anchor);
      case FYET_MAPPING_END:
      case FYET_SEQUENCE_END:
        return TakeCollectionEnd();
      default:
        return true;
    }
  }

  bool ExpansionWithinBudget() const {
    const std::uint64_t ratio_budget =
        std::min(kCountCap, written_nodes_) * kYAMLAliasExpansionRatio;
    return alias_nodes_ <= std::max(kYAMLAliasExpansionFloor, ratio_budget);
  }

 private:
  enum class Collection { kMapping, kSequence };

  struct Open {
    Collection kind = Collection::kMapping;
    std::string anchor;         // empty when the node has none
    std::uint64_t weight = 1;   // nodes so far, aliases counted expanded
    bool expecting_key = true;  // mappings only
    std::unordered_set<std::string> keys;
  };

  struct Anchor {
    bool complete = false;  // false while the anchored node is still open
    bool scalar = false;
    std::string text;  // scalars only
    std::uint64_t weight = 1;
  };

  // The root must be a mapping or a null scalar.
  bool TakeRootScalar(const fy_event_scalar_data& scalar) { return IsNullScalar(scalar); }

  bool TakeScalar(const fy_event_scalar_data& scalar) {
    ++written_nodes_;
    if (open_.empty()) return TakeRootScalar(scalar);
    // Only keys and anchored scalars need their text.
    const Open& parent = open_.back();
    const bool is_key = parent.kind == Collection::kMapping && parent.expecting_key;
    std::string text;
    if (is_key || scalar.anchor != nullptr) text = ScalarText(scalar, input_);
    if (scalar.anchor != nullptr) {
      anchors_[std::string(TokenText(scalar.anchor))] = Anchor{true, true, text, 1};
    }
    return TakeChild(/*is_scalar=*/true, text, 1);
  }

  bool TakeAlias(std::string_view name) {
    ++written_nodes_;
    const auto it = anchors_.find(std::string(name));
    // Unknown anchors, and anchors of a node that is still open (the node
    // would contain itself), cannot be decoded.
    if (it == anchors_.end() || !it->second.complete || open_.empty()) return false;
    const Anchor& anchor = it->second;
    alias_nodes_ = SaturatingAdd(alias_nodes_, anchor.weight);
    return TakeChild(anchor.scalar, anchor.text, anchor.weight);
  }

  bool TakeCollectionStart(Collection kind, fy_token* anchor) {
    ++written_nodes_;
    if (open_.empty()) {
      if (kind != Collection::kMapping) return false;
    } else {
      if (open_.size() == kMaxYAMLNesting) return false;
      // A collection used as a mapping key cannot be a text key.
      Open& parent = open_.back();
      if (parent.kind == Collection::kMapping && parent.expecting_key) return false;
    }
    Open node;
    node.kind = kind;
    node.anchor = std::string(TokenText(anchor));
    if (!node.anchor.empty()) anchors_[node.anchor] = Anchor{};
    open_.push_back(std::move(node));
    return true;
  }

  bool TakeCollectionEnd() {
    if (open_.empty()) return false;
    Open node = std::move(open_.back());
    open_.pop_back();
    if (!node.anchor.empty()) anchors_[node.anchor] = Anchor{true, false, {}, node.weight};
    if (open_.empty()) return true;  // the root
    return TakeChild(/*is_scalar=*/false, {}, node.weight);
  }

  // Records a finished node in the collection that holds it.
  bool TakeChild(bool is_scalar, std::string_view text, std::uint64_t weight) {
    Open& parent = open_.back();
    parent.weight = SaturatingAdd(parent.weight, weight);
    if (parent.kind != Collection::kMapping) return true;
    if (parent.expecting_key) {
      if (!is_scalar) return false;
      if (!parent.keys.emplace(text).second) return false;  // repeated key
    }
    parent.expecting_key = !parent.expecting_key;
    return true;
  }

  std::string_view input_;
  std::vector<Open> open_;
  std::unordered_map<std::string, Anchor> anchors_;
  std::uint64_t written_nodes_ = 0;
  std::uint64_t alias_nodes_ = 0;
};

// A parser for `input` whose diagnostics go to `diag`; a `feed` makes it read
// through the feed instead of straight from `input`.
std::unique_ptr<fy_parser, ParserDeleter> NewParser(fy_diag* diag, std::string_view input,
                                                    MeteredInput* feed) {
  fy_parse_cfg cfg{};
  // Our own depth counter replaces the parser's limit of 64; the parser keeps
  // its state on the heap. Flow collections may continue at any indentation.
  cfg.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_DISABLE_DEPTH_LIMIT |
                                              FYPCF_SLOPPY_FLOW_INDENTATION | FYPCF_JSON_NONE);
  cfg.diag = diag;
  std::unique_ptr<fy_parser, ParserDeleter> parser(fy_parser_create(&cfg));
  if (parser == nullptr) return nullptr;
  const int status =
      feed != nullptr
          ? fy_parser_set_input_callback(parser.get(), feed, MeteredInput::Read)
          // An empty text still needs a valid pointer.
          : fy_parser_set_string(parser.get(), input.empty() ? "" : input.data(), input.size());
  if (status != 0) return nullptr;
  return parser;
}

// Whether the parser, reading the first document of `input`, stays within the
// lookahead limits and kMaxYAMLNesting. Marks of tokens are not
// reliable with callback input, so this is a pass of its own, before the pass
// that checks the document from the string.
bool LookaheadWithinLimit(fy_diag* diag, std::string_view input) {
  MeteredInput feed(input);
  const std::unique_ptr<fy_parser, ParserDeleter> parser = NewParser(diag, input, &feed);
  if (parser == nullptr) return false;
  size_t depth = 0;
  for (;;) {
    const Event event(parser.get(), fy_parser_parse(parser.get()));
    if (event.get() == nullptr) break;
    feed.EventReported();
    const fy_event_type type = event.get()->type;
    if (type == FYET_STREAM_END) break;
    if (type == FYET_DOCUMENT_END) {
      // As in IsValidYAML: an implicit end is confirmed by the next event.
      if (event.get()->document_end.implicit) {
        const Event next(parser.get(), fy_parser_parse(parser.get()));
      }
      break;
    }
    // The parser's memory also grows with the nesting.
    if (type == FYET_MAPPING_START || type == FYET_SEQUENCE_START) {
      if (++depth > kMaxYAMLNesting) return false;
    } else if ((type == FYET_MAPPING_END || type == FYET_SEQUENCE_END) && depth > 0) {
      --depth;
    }
  }
  return !feed.overrun();
}

}  // namespace

bool IsValidYAML(std::string_view text) {
  if (!IsPrintableUtf8(text) || !FewTagDirectives(text)) return false;
  const std::string rooted = MarkFlowRoot(text);
  const std::string_view input = rooted.empty() ? text : std::string_view(rooted);

  fy_diag_cfg diag_cfg;
  fy_diag_cfg_default(&diag_cfg);
  diag_cfg.fp = nullptr;
  diag_cfg.output_fn = DiscardDiagnostic;
  diag_cfg.colorize = false;
  const std::unique_ptr<fy_diag, DiagDeleter> diag(fy_diag_create(&diag_cfg));
  if (diag == nullptr) return false;
  // Collected errors are never formatted: formatting the source excerpt of
  // some errors in long texts reads out of bounds in libfyaml 0.7.
  fy_diag_set_collect_errors(diag.get(), true);

  if (!LookaheadWithinLimit(diag.get(), input)) return false;
  const std::unique_ptr<fy_parser, ParserDeleter> parser = NewParser(diag.get(), input, nullptr);
  if (parser == nullptr) return false;

  DocumentChecker checker(input);
  bool in_document = false;
  for (;;) {
    const Event event(parser.get(), fy_parser_parse(parser.get()));
    if (event.get() == nullptr) break;  // end of stream or error
    const fy_event& e = *event.get();
    if (e.type == FYET_STREAM_END) break;
    if (e.type == FYET_DOCUMENT_START) in_document = true;
    if (e.type == FYET_DOCUMENT_END) {
      // The first document is complete; later ones are not read. A document
      // that ends without "..." is followed by the next document's start or
      // the stream's end, not by stray content, which is reported only on
      // the next event.
      if (e.document_end.implicit) {
        const Event next(parser.get(), fy_parser_parse(parser.get()));
        if (next.get() == nullptr) return false;
      }
      return fy_parser_get_stream_error(parser.get()) == 0 && checker.ExpansionWithinBudget();
    }
    if (!in_document) continue;
    if (!checker.Take(e)) return false;
  }
  // A stream without documents is valid; an unterminated one is an error.
  return fy_parser_get_stream_error(parser.get()) == 0 && !in_document;
}

}  // namespace provider
