// Linked into every libFuzzer target: undefined behaviour stops the run like
// a crash, so libFuzzer keeps the input that caused it. (The fuzz build's
// -fsanitize=undefined recovers by default: it would print the report and go
// on fuzzing.) UBSAN_OPTIONS set in the environment still take precedence.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
