/*
 * Turns the exit status and both output streams of a finished zestor-call run into an Outcome,
 * which is a bool or a failure text, or into an Error when the run has none of the expected
 * shapes. HostOutcome chooses by exit status: 1 goes to FunctionError and 2 to Refusal, which also
 * passes its message through IsHostRefusalMessage. Matching is exact down to the final newline, so
 * changed output ends in an Error that quotes the run instead of in a plausible failure text.
 */
#include "tools/zestor-call/docs_host_outcome.h"

#include "common/text.h"

namespace zestor::docs {
namespace {

constexpr std::string_view kFunctionError = "function error: ";
constexpr std::string_view kPosition = "argument position: ";
// Shared by both directions: Refusal matches these pieces in standard error, FunctionError builds
// the same sentence from them.
constexpr std::string_view kRefusalStart = "Invalid value for \"";
constexpr std::string_view kRefusalMiddle = "\" parameter: ";

bool IsDigits(std::string_view text) {
  // Without this, "element : string required" would pass as having an index.
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string Shown(const ZestorCallRun& run) {
  // The c_str() pointers stay valid because the strings from Quote live until the whole return
  // expression ends.
  return Format("status %d, standard output %s, standard error %s", run.exit_code,
                Quote(run.out).c_str(), Quote(run.err).c_str());
}

// "Invalid value for "P" parameter: MESSAGE.\n", the one line of a refusal.
Result<Outcome> Refusal(const ZestorCallRun& run) {
  const std::string& line = run.err;
  const size_t middle = line.find(kRefusalMiddle);
  if (line.rfind(kRefusalStart, 0) != 0 || middle == std::string::npos || line.size() < 3 ||
      line.substr(line.size() - 2) != ".\n" || line.find('\n') != line.size() - 1) {
    return Error::New("zestor-call reports a usage error, not a refusal of the host's: " +
                      Shown(run));
  }
  const size_t begin = middle + kRefusalMiddle.size();
  // The ".\n" must lie after the middle piece, which ends in a space, so the length cannot wrap
  // below zero.
  const std::string message = line.substr(begin, line.size() - 2 - begin);
  if (!IsHostRefusalMessage(message)) {
    return Error::New("zestor-call refuses with " + Quote(message) +
                      ", which is not one of the host's refusals");
  }
  // Drops only the newline; the full stop stays.
  return Outcome::Failure(line.substr(0, line.size() - 1));
}

// "function error: TEXT\n" and, when the error names one,
// "argument position: N (NAME)\n".
Result<Outcome> FunctionError(const std::string& function, const ZestorCallRun& run) {
  // The prefix test comes first, so back() never sees an empty string.
  if (run.err.rfind(kFunctionError, 0) != 0 || run.err.back() != '\n') {
    return Error::New("zestor-call failed without a function error: " + Shown(run));
  }
  std::string text =
      run.err.substr(kFunctionError.size(), run.err.size() - 1 - kFunctionError.size());
  const size_t last_line = text.rfind('\n');
  // A position counts only on a last line of its own after other text; a one-line error takes the
  // branch without a parameter.
  const std::string last = last_line == std::string::npos ? "" : text.substr(last_line + 1);
  if (last.rfind(kPosition, 0) != 0) {
    return Outcome::Failure("Call to function \"provider::zestor::" + function +
                            "\" failed: " + text + ".");
  }
  // "N (NAME)"
  const std::string position = last.substr(kPosition.size());
  const size_t open = position.find(" (");
  if (open == std::string::npos || !IsDigits(position.substr(0, open)) || position.back() != ')') {
    return Error::New("zestor-call names an argument without its parameter: " + Shown(run));
  }
  // For "0 (value)", open is 1 and the size 9, so 5 characters from index 3 give "value".
  const std::string parameter = position.substr(open + 2, position.size() - open - 3);
  // Cuts the position line together with the newline before it.
  text.resize(last_line);
  return Outcome::Failure(std::string(kRefusalStart) + parameter + std::string(kRefusalMiddle) +
                          text + ".");
}

}  // namespace

bool IsHostRefusalMessage(std::string_view message) {
  static constexpr std::string_view kMessages[] = {
      "argument must not be null",
      "a number is required",
      "number required",
      "a bool is required",
      "a bool is required; to convert from string, use lowercase \"true\"",
      "bool required",
      "string required",
      "list of string required",
      "map of string required",
  };
  for (const std::string_view known : kMessages) {
    if (message == known) return true;
  }
  // "element N: string required", N the index in a list.
  constexpr std::string_view kElement = "element ";
  constexpr std::string_view kElementEnd = ": string required";
  if (message.rfind(kElement, 0) != 0 || message.size() < kElement.size() + kElementEnd.size()) {
    return false;
  }
  const std::string_view rest = message.substr(kElement.size());
  // "element 12: string required" leaves "12: string required", 19 characters; without the 17 of
  // the ending, "12" must be digits.
  return rest.size() > kElementEnd.size() &&
         rest.substr(rest.size() - kElementEnd.size()) == kElementEnd &&
         IsDigits(rest.substr(0, rest.size() - kElementEnd.size()));
}

Result<Outcome> HostOutcome(const std::string& function, const ZestorCallRun& run) {
  if (run.exit_code == 0) {
    if (run.out == "true\n" || run.out == "false\n") {
      return Outcome::Of(ConfigValue::Bool(run.out == "true\n"));
    }
    return Error::New("zestor-call printed no result: " + Shown(run));
  }
  // Both failure parsers read standard error alone, so stray output has to be caught here.
  if (!run.out.empty()) return Error::New("zestor-call failed after output: " + Shown(run));
  if (run.exit_code == 1) return FunctionError(function, run);
  if (run.exit_code == 2) return Refusal(run);
  return Error::New("zestor-call ended unexpectedly: " + Shown(run));
}

}  // namespace zestor::docs
