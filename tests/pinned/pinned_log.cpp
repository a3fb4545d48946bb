/*
 * Turns a plug-in's log text into records that compare equal between runs. ReadPinnedLog cuts the
 * text at newlines and hands each line to MaskRecord, which validates it, walks the top-level
 * members, swaps the varying values for placeholders, sorts the members and joins them again. The
 * raw request id travels beside the masked text, because grouping is done on the raw id. One
 * RequestOrdinals is shared by the lines of a read, so numbers follow first sight across the whole
 * log. The first line that fails ends the read with its error.
 */
#include "tests/pinned/pinned_log.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <utility>

#include "common/json_string.h"
#include "protocol/ovtypes/json_decoder.h"

namespace zestor::pinned {
namespace {

constexpr std::string_view kTimestampKey = "@timestamp";
constexpr std::string_view kCallerKey = "@caller";
constexpr std::string_view kDurationKey = "ov_req_duration_ms";
constexpr std::string_view kRequestIdKey = "ov_req_id";
constexpr std::string_view kRpcKey = "ov_rpc";

std::string JSONString(std::string_view text) {
  std::string out;
  // Placeholders such as "<req-1>" pass through here, and their angle brackets must come out
  // unescaped.
  zestor::AppendJSONString(out, text, zestor::HtmlEscaping::kKeep);
  return out;
}

// The text of a JSON string value, or nullopt when `raw` is none.
std::optional<std::string> StringText(std::string_view raw) {
  ovtypes::JSONDecoder decoder(raw);
  zestor::Result<ovtypes::JSONToken> token = decoder.Token();
  if (!token.ok() || token->kind != ovtypes::JSONToken::Kind::kString) return std::nullopt;
  return token->text;
}

// The error_code overload makes a missing or unreadable path count as "no file" instead of
// throwing.
bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

// "<anything>/<relative path>:<digits>" to "<relative path>:<line>", where the
// relative path is the longest tail after a "/" (or the whole path) that
// names a file of the checkout. A location of another form is kept.
std::string MaskCaller(const std::string& caller, const std::filesystem::path& source_root) {
  // The last colon splits path from line, so earlier colons stay in the path. The check for a
  // colon at the very end is needed because all_of below accepts an empty string.
  const size_t colon = caller.rfind(':');
  if (colon == std::string::npos || colon + 1 == caller.size()) return caller;
  const std::string line = caller.substr(colon + 1);
  if (!std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return caller;
  }
  const std::string path = caller.substr(0, colon);
  // Tails are tried from longest to shortest: "/work/main/protocol/a.cpp" is tested from offsets
  // 0, 1, 6 and 11, and the first that names a file wins.
  for (size_t start = 0; start < path.size();) {
    const std::string tail = path.substr(start);
    // Joining an absolute tail would discard source_root and test the path as it stands on this
    // machine, hence the check for a leading slash.
    if (!tail.empty() && tail.front() != '/' && IsRegularFile(source_root / tail)) {
      return tail + ":<line>";
    }
    const size_t slash = path.find('/', start);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return caller;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // An empty pattern matches at each position, so the loop below would go on inserting without
  // end.
  if (from.empty()) return;
  for (size_t pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

}  // namespace

std::string RequestOrdinals::Name(const std::string& raw_id) {
  auto [it, inserted] = names_.try_emplace(raw_id);
  // The new entry is already counted by size(), so the first id becomes "<req-1>".
  if (inserted) it->second = "<req-" + std::to_string(names_.size()) + ">";
  return it->second;
}

zestor::Result<MaskedRecord> MaskRecord(std::string_view line, const MaskRules& rules,
                                        RequestOrdinals& ordinals) {
  const auto not_a_record = [&](const zestor::Error& cause) {
    return zestor::Error::Wrap("not a JSON record: " + std::string(line.substr(0, 300)), cause);
  };
  // The whole line is validated before decoding, so a line cut off halfway gets the "not a JSON
  // record" message rather than a bare decoder error.
  if (zestor::Error invalid = ovtypes::ValidateJSON(line)) return not_a_record(invalid);
  ovtypes::JSONDecoder decoder(line);
  ZESTOR_ASSIGN_OR_RETURN(ovtypes::JSONToken open, decoder.Token());
  if (!open.IsDelim('{')) return not_a_record(zestor::Error::New("not an object"));

  MaskedRecord record;
  // A list rather than a map, so a repeated key keeps each of its values; the stable sort below
  // leaves them in written order.
  std::vector<std::pair<std::string, std::string>> members;  // key, raw value
  while (decoder.More()) {
    ZESTOR_ASSIGN_OR_RETURN(ovtypes::JSONToken key, decoder.Token());
    ZESTOR_ASSIGN_OR_RETURN(std::string_view raw_view, decoder.RawValue());
    std::string raw(raw_view);
    if (key.text == kTimestampKey) {
      raw = "\"<timestamp>\"";
    } else if (key.text == kDurationKey) {
      raw = "\"<duration>\"";
    } else if (key.text == kRequestIdKey) {
      // The id is kept as raw JSON, quotes included, so even an id of "" is two characters long
      // and is not mistaken for an absent one.
      record.request_id = raw;
      raw = JSONString(ordinals.Name(raw));
    } else if (key.text == kCallerKey) {
      if (std::optional<std::string> caller = StringText(raw)) {
        raw = JSONString(MaskCaller(*caller, rules.source_root));
      }
    } else {
      if (key.text == kRpcKey) record.rpc = raw;
      // The search runs over the raw JSON text, so it also reaches strings nested in arrays and
      // objects.
      ReplaceAll(raw, rules.socket_path, "<socket>");
    }
    members.emplace_back(std::move(key.text), std::move(raw));
  }
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  record.text = "{";
  for (const auto& [key, raw] : members) {
    // A size above 1 means a member already follows the brace. An empty object comes out as "{}".
    if (record.text.size() > 1) record.text += ',';
    record.text += JSONString(key) + ":" + raw;
  }
  record.text += "}";
  return record;
}

zestor::Result<PinnedLog> ReadPinnedLog(std::string_view stderr_text, const MaskRules& rules) {
  PinnedLog log;
  RequestOrdinals ordinals;
  std::map<std::string, size_t> request_index;  // raw id to index in log.requests
  while (!stderr_text.empty()) {
    const size_t end = stderr_text.find('\n');
    const std::string_view line = stderr_text.substr(0, end);
    // A last line without a newline is still read, and a final newline adds no empty line after
    // it.
    stderr_text.remove_prefix(end == std::string_view::npos ? stderr_text.size() : end + 1);
    ZESTOR_ASSIGN_OR_RETURN(MaskedRecord record, MaskRecord(line, rules, ordinals));
    if (record.request_id.empty()) {
      (log.requests.empty() ? log.startup : log.outside_requests).push_back(record.text);
      continue;
    }
    // The current size is the index a new entry will get. For ids b, a, b the indexes are 0, 1, 0,
    // and the third record joins the first group.
    auto [it, inserted] = request_index.try_emplace(record.request_id, log.requests.size());
    if (inserted) log.requests.push_back({});
    RequestRecords& request = log.requests[it->second];
    // The first record with a non-empty string here names the request; until then later records
    // may still fill it in.
    if (request.rpc.empty()) request.rpc = StringText(record.rpc).value_or("");
    request.records.push_back(record.text);
  }
  return log;
}

}  // namespace zestor::pinned
