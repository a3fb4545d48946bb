// The function pages in docs/functions/ and the overview docs/index.md
// checked against the plug-in:
// - every function has a page and an entry in the overview, under the family
//   the page's front matter names, and every page a function;
// - each page's front matter, signature, summary and parameter table equal
//   what GetFunctions reports;
// - each page's configuration example gives what the page states: the
//   block's condition for each row of its input table, and each single call
//   of the calls table, evaluated as the host evaluates them (literals read
//   as the host reads them, function calls through zestor-call, which
//   converts arguments as the host does) and shown as the host shows them;
// - each zestor-call example ("$ zestor-call ..." followed by its output in
//   a console block) is run through the shell and prints exactly what the
//   page shows.
// The plug-in is the one under test: zestor-call gets it with --plugin.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "internal/provider/function_catalogue.h"
#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tools/host/plugin_process.h"
#include "tools/host/plugin_session.h"
#include "tools/host/temp_dir.h"
#include "tools/host/testing/plugin_under_test.h"
#include "tools/zestor-call/docs_config_block.h"
#include "tools/zestor-call/docs_config_expression.h"
#include "tools/zestor-call/docs_function_page.h"
#include "tools/zestor-call/docs_host_outcome.h"
#include "tools/zestor-call/function_signature.h"
#include "tools/zestor-call/type_text.h"

namespace zestor::call {
namespace {

using namespace std::chrono_literals;
using docs::ConfigValue;
using docs::Outcome;

constexpr char kNullSection[] = "Null, unknown and sensitive arguments";

// The sections of every page, in this order.
const std::vector<std::string> kSections = {
    docs::kConfigurationSection, "Signature", "Parameters", "Result", "Edge cases", kNullSection,
    docs::kConsoleSection};

// A file that cannot be opened reads as "", which parses to a blank page and fails the comparisons
// later.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The function names that have a page.
std::vector<std::string> PageNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ZESTOR_DOCS_DIR)) {
    if (entry.path().extension() == ".md") names.push_back(entry.path().stem().string());
  }
  // Directory order is unspecified, while the names from Reported() come out of a map in sorted
  // order; the two lists are compared element by element.
  std::sort(names.begin(), names.end());
  return names;
}

// What the plug-in reports, asked once per test process.
const std::map<std::string, FunctionSignature>& Reported() {
  static const std::map<std::string, FunctionSignature> reported = [] {
    std::map<std::string, FunctionSignature> out;
    zestor::host::SessionOptions options;
    options.executable = zestor::host::PluginUnderTest();
    zestor::Result<std::unique_ptr<zestor::host::PluginSession>> session =
        zestor::host::PluginSession::Start(options);
    if (!session.ok()) {
      ADD_FAILURE() << session.error().Message();
      return out;
    }
    std::unique_ptr<ovplugin6::Provider::Stub> provider =
        ovplugin6::Provider::NewStub((*session)->channel());
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + 10s);
    ovplugin6::GetFunctions_Response response;
    const grpc::Status status =
        provider->GetFunctions(&context, ovplugin6::GetFunctions_Request(), &response);
    EXPECT_TRUE(status.ok()) << status.error_message();
    for (const auto& [name, function] : response.functions()) {
      zestor::Result<FunctionSignature> signature = SignatureFromProto(name, function);
      EXPECT_TRUE(signature.ok()) << name;
      if (signature.ok()) out.emplace(name, *signature);
    }
    zestor::Result<zestor::host::ExitStatus> ended = (*session)->Shutdown(10s);
    EXPECT_TRUE(ended.ok() && ended->exited && ended->code == 0);
    return out;
  }();
  return reported;
}

// One line of the overview: "- [`NAME`](functions/NAME.md): TEXT" under the
// "### FAMILY" heading.
struct IndexEntry {
  std::string family, name, link, text;
};

std::vector<IndexEntry> ReadIndex() {
  std::vector<IndexEntry> entries;
  std::string family;
  for (const std::string& line : docs::Lines(ReadFile(ZESTOR_DOCS_INDEX))) {
    if (line.rfind("## ", 0) == 0) family.clear();
    if (line.rfind("### ", 0) == 0) family = line.substr(4);
    if (line.rfind("- [`", 0) != 0) continue;
    const size_t name_end = line.find("`](");
    const size_t link_end = line.find("): ", name_end);
    if (name_end == std::string::npos || link_end == std::string::npos) {
      ADD_FAILURE() << "an overview line not in the form - [`NAME`](LINK): TEXT: " << line;
      continue;
    }
    entries.push_back({family, line.substr(4, name_end - 4),
                       line.substr(name_end + 3, link_end - name_end - 3),
                       line.substr(link_end + 3)});
  }
  return entries;
}

TEST(FunctionDocsTest, EveryFunctionHasOnePage) {
  std::vector<std::string> functions;
  for (const auto& [name, signature] : Reported()) functions.push_back(name);
  EXPECT_EQ(functions.size(), provider::CheckFunctionCount());
  EXPECT_EQ(PageNames(), functions);
}

TEST(FunctionDocsTest, OverviewListsEveryFunctionOnceWithItsPage) {
  std::vector<std::string> listed;
  for (const IndexEntry& entry : ReadIndex()) {
    SCOPED_TRACE(entry.name);
    listed.push_back(entry.name);
    EXPECT_FALSE(entry.family.empty()) << "listed under no family heading";
    EXPECT_EQ(entry.link, "functions/" + entry.name + ".md");
    const auto found = Reported().find(entry.name);
    ASSERT_NE(found, Reported().end()) << "no function " << entry.name;
    EXPECT_EQ(entry.text, found->second.summary);
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, PageNames());
}

class FunctionPageTest : public ::testing::TestWithParam<std::string> {
 protected:
  const std::string text_ = ReadFile(std::string(ZESTOR_DOCS_DIR) + "/" + GetParam() + ".md");
  const docs::FunctionPage page_ = docs::ParseFunctionPage(text_);
};

TEST_P(FunctionPageTest, PageHasTheSectionsOfEveryPage) {
  EXPECT_EQ(page_.sections, kSections);
  // The null and unknown rules differ by function; the page says what they
  // are for this one.
  EXPECT_EQ(text_.find("No argument may be null or unknown"), std::string::npos);
}

TEST_P(FunctionPageTest, FrontMatterNamesTheFunctionItsFamilyAndSummary) {
  ASSERT_TRUE(page_.has_front_matter) << "the page does not open with a front matter block";
  for (const std::string& problem : page_.front_matter_problems) ADD_FAILURE() << problem;
  std::set<std::string> keys;
  for (const auto& [key, value] : page_.front_matter) keys.insert(key);
  EXPECT_EQ(keys, (std::set<std::string>{"description", "page_title", "subcategory"}));
  EXPECT_EQ(page_.front_matter.count("page_title") ? page_.front_matter.at("page_title") : "",
            GetParam());
  const auto found = Reported().find(GetParam());
  ASSERT_NE(found, Reported().end());
  EXPECT_EQ(page_.front_matter.count("description") ? page_.front_matter.at("description") : "",
            found->second.summary);
  std::string family;
  for (const IndexEntry& entry : ReadIndex()) {
    if (entry.name == GetParam()) family = entry.family;
  }
  EXPECT_FALSE(family.empty()) << "the overview does not list " << GetParam();
  EXPECT_EQ(page_.front_matter.count("subcategory") ? page_.front_matter.at("subcategory") : "",
            family);
}

TEST_P(FunctionPageTest, SignatureMatchesGetFunctions) {
  const auto found = Reported().find(GetParam());
  ASSERT_NE(found, Reported().end()) << "no function " << GetParam();
  const FunctionSignature& signature = found->second;
  EXPECT_EQ(page_.title, signature.name);
  EXPECT_EQ(page_.summary, signature.summary);
  EXPECT_EQ(page_.signature, SignatureLine(signature));
  ASSERT_EQ(page_.parameters.size(), signature.parameters.size());
  for (size_t i = 0; i < page_.parameters.size(); ++i) {
    const ParameterSignature& parameter = signature.parameters[i];
    const docs::ParameterRow& row = page_.parameters[i];
    SCOPED_TRACE(parameter.name);
    EXPECT_EQ(row.position, std::to_string(i));
    EXPECT_EQ(row.name, parameter.name);
    EXPECT_EQ(row.type, TypeText(parameter.type));
    EXPECT_EQ(row.null_allowed, parameter.allow_null ? "yes" : "no");
    EXPECT_EQ(row.description, parameter.description);
  }
}

// Function calls of the configuration examples, made through zestor-call
// with the arguments as JSON values and shown as the host shows them. A page
// repeats calls (a row of the block and a single call alike), so each
// distinct call runs once.
class HostStandIn {
 public:
  explicit HostStandIn(std::string tmpdir) : tmpdir_(std::move(tmpdir)) {}

  Result<Outcome> Call(const std::string& name, const std::vector<ConfigValue>& args) {
    std::vector<std::string> argv = {"--plugin", zestor::host::PluginUnderTest(), name};
    for (const ConfigValue& arg : args) argv.push_back(docs::ToJson(arg));
    std::string key;
    for (const std::string& word : argv) key += word + '\0';
    const auto cached = cache_.find(key);
    if (cached != cache_.end()) return cached->second;

    const char* path = std::getenv("PATH");
    zestor::Result<std::unique_ptr<zestor::host::PluginProcess>> process =
        zestor::host::PluginProcess::Start(
            {std::string(ZESTOR_CALL_DIR) + "/zestor-call",
             argv,
             {{"TMPDIR", tmpdir_}, {"PATH", path ? path : "/usr/bin:/bin"}}});
    if (!process.ok()) return process.error();
    const std::optional<zestor::host::ExitStatus> status = (*process)->Wait(30s);
    if (!status || !status->exited) return Error::New("zestor-call " + name + " did not end");
    ZESTOR_ASSIGN_OR_RETURN(
        Outcome outcome,
        docs::HostOutcome(name, {status->code, (*process)->Stdout(), (*process)->Stderr()}));
    cache_.emplace(key, outcome);
    return outcome;
  }

  docs::FunctionCaller Caller() {
    return [this](const std::string& name, const std::vector<ConfigValue>& args) {
      return Call(name, args);
    };
  }

 private:
  std::string tmpdir_;
  std::map<std::string, Outcome> cache_;
};

// What a page writes in a result cell for an outcome: true, false or the
// error text; a value of another kind is a fault of the page's.
Result<std::string> ResultText(const Outcome& outcome) {
  if (outcome.failed) return outcome.error;
  if (outcome.value.kind != ConfigValue::Kind::kBool) {
    return Error::New("the expression gives " + docs::ToJson(outcome.value) + ", not a bool");
  }
  return std::string(outcome.value.boolean ? "true" : "false");
}

class ConfigurationExampleTest : public FunctionPageTest {
 protected:
  void SetUp() override {
    zestor::Result<zestor::host::TempDir> tmp = zestor::host::TempDir::Make("zestor-docs-");
    ASSERT_TRUE(tmp.ok()) << tmp.error().Message();
    tmp_.emplace(std::move(*tmp));
    host_.emplace(tmp_->path());
  }

  void TearDown() override {
    if (tmp_) {
      EXPECT_TRUE(std::filesystem::is_empty(tmp_->path())) << "zestor-call left files";
    }
  }

  // The table of the configuration section whose header `matches`.
  template <typename Match>
  const docs::Table* FindTable(Match matches) const {
    const docs::Table* found = nullptr;
    for (const docs::Table& table : page_.configuration_tables) {
      if (!matches(table.header)) continue;
      EXPECT_EQ(found, nullptr) << "the configuration section has two such tables";
      found = &table;
    }
    return found;
  }

  // Checks that `stated` (a result cell) is what `expression` gives.
  void ExpectStatedResult(const docs::Expression& expression, const docs::Variables& variables,
                          const std::string& stated) {
    Result<std::string> expected = docs::StatedResult(stated);
    ASSERT_TRUE(expected.ok()) << expected.error().Message();
    Result<Outcome> outcome = docs::Evaluate(expression, variables, host_->Caller());
    ASSERT_TRUE(outcome.ok()) << outcome.error().Message();
    Result<std::string> actual = ResultText(*outcome);
    ASSERT_TRUE(actual.ok()) << actual.error().Message();
    EXPECT_EQ(*actual, *expected);
  }

  std::optional<zestor::host::TempDir> tmp_;
  std::optional<HostStandIn> host_;
};

TEST_P(ConfigurationExampleTest, BlockConditionGivesTheStatedResultForEachInput) {
  ASSERT_EQ(page_.configuration_blocks.size(), 1u)
      << "the configuration example has one ```hcl block";
  Result<docs::ConfigBlock> block = docs::ReadConfigBlock(page_.configuration_blocks[0]);
  ASSERT_TRUE(block.ok()) << block.error().Message();
  Result<docs::Expression> condition = docs::ParseExpression(block->condition);
  ASSERT_TRUE(condition.ok()) << block->condition << ": " << condition.error().Message();
  std::set<std::string> variables, functions;
  docs::CollectNames(*condition, variables, functions);
  EXPECT_EQ(functions.count(GetParam()), 1u) << "the condition does not call " << GetParam();

  const docs::Table* inputs = FindTable([](const std::vector<std::string>& header) {
    Result<std::string> first = header.empty() ? Error::New("") : docs::CodeSpan(header[0]);
    return first.ok() && first->rfind("var.", 0) == 0;
  });
  ASSERT_NE(inputs, nullptr) << "no table of inputs (| `var.NAME` | ... | result |)";
  ASSERT_GE(inputs->header.size(), 2u);
  EXPECT_EQ(inputs->header.back(), "result");
  std::vector<std::string> columns;
  for (size_t i = 0; i + 1 < inputs->header.size(); ++i) {
    Result<std::string> column = docs::CodeSpan(inputs->header[i]);
    ASSERT_TRUE(column.ok() && column->rfind("var.", 0) == 0) << inputs->header[i];
    columns.push_back(column->substr(4));
  }
  EXPECT_EQ(std::set<std::string>(columns.begin(), columns.end()), variables)
      << "the table's columns are the variables of the condition";
  for (const std::string& name : columns) {
    EXPECT_EQ(block->variables.count(name), 1u) << "the block does not declare var." << name;
  }
  ASSERT_FALSE(inputs->rows.empty()) << "the table of inputs has no rows";

  for (const std::vector<std::string>& row : inputs->rows) {
    std::string trace;
    for (const std::string& cell : row) trace += "| " + cell + " ";
    SCOPED_TRACE(trace);
    ASSERT_EQ(row.size(), inputs->header.size());
    docs::Variables values;
    for (size_t i = 0; i < columns.size(); ++i) {
      Result<std::string> literal = docs::CodeSpan(row[i]);
      ASSERT_TRUE(literal.ok()) << literal.error().Message();
      Result<ConfigValue> value = docs::ParseLiteral(*literal);
      ASSERT_TRUE(value.ok()) << value.error().Message();
      const docs::VariableDeclaration& declared = block->variables[columns[i]];
      const Error fits = docs::CheckDeclaredType(*value, declared.type);
      EXPECT_FALSE(fits) << "var." << columns[i] << ": " << fits.Message();
      EXPECT_TRUE(declared.nullable || value->kind != ConfigValue::Kind::kNull)
          << "var." << columns[i] << " is declared nullable = false";
      values[columns[i]] = *value;
    }
    ExpectStatedResult(*condition, values, row.back());
  }
}

TEST_P(ConfigurationExampleTest, EachSingleCallGivesTheStatedResult) {
  const docs::Table* calls = FindTable([](const std::vector<std::string>& header) {
    return header == std::vector<std::string>{"expression", "result"};
  });
  ASSERT_NE(calls, nullptr) << "no table of single calls (| expression | result |)";
  ASSERT_FALSE(calls->rows.empty()) << "the table of single calls has no rows";
  for (const std::vector<std::string>& row : calls->rows) {
    SCOPED_TRACE(row.empty() ? "" : row[0]);
    ASSERT_EQ(row.size(), 2u);
    Result<std::string> text = docs::CodeSpan(row[0]);
    ASSERT_TRUE(text.ok()) << text.error().Message();
    Result<docs::Expression> expression = docs::ParseExpression(*text);
    ASSERT_TRUE(expression.ok()) << expression.error().Message();
    // One call of this page's function with literal arguments.
    EXPECT_EQ(expression->kind, docs::Expression::Kind::kCall);
    EXPECT_EQ(expression->name, GetParam());
    for (const docs::Expression& argument : expression->operands) {
      EXPECT_EQ(argument.kind, docs::Expression::Kind::kLiteral) << "an argument is no literal";
    }
    ExpectStatedResult(*expression, {}, row[1]);
  }
}

struct ShellOutcome {
  // Stays -1 when the shell does not start, yields no status in time or does not exit normally, so
  // it cannot pass for an exit status of 0 or 1.
  int code = -1;
  std::string output;
};

// `text` as one word of the shell, in single quotes.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A directory holding a zestor-call that runs the built one with the plug-in
// under test, for the examples' PATH.
zestor::Result<zestor::host::TempDir> ZestorCallWithPluginUnderTest() {
  ZESTOR_ASSIGN_OR_RETURN(zestor::host::TempDir dir,
                          zestor::host::TempDir::Make("zestor-docs-bin-"));
  const std::string script = dir.path() + "/zestor-call";
  std::ofstream(script) << "#!/bin/sh\nexec "
                        << ShellQuote(std::string(ZESTOR_CALL_DIR) + "/zestor-call") << " --plugin "
                        << ShellQuote(zestor::host::PluginUnderTest()) << " \"$@\"\n";
  if (chmod(script.c_str(), 0755) != 0) return zestor::Error::New("chmod " + script);
  return dir;
}

// Runs `command` through the shell with `bin` first on the PATH; standard
// error joins standard output, as in a terminal.
ShellOutcome RunShell(const std::string& command, const std::string& bin,
                      const std::string& tmpdir) {
  std::map<std::string, std::string> env = {{"TMPDIR", tmpdir}};
  env["PATH"] = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  zestor::Result<std::unique_ptr<zestor::host::PluginProcess>> shell =
      zestor::host::PluginProcess::Start({"/bin/sh", {"-c", command + " 2>&1"}, env});
  if (!shell.ok()) return {};
  std::optional<zestor::host::ExitStatus> status = (*shell)->Wait(30s);
  if (!status || !status->exited) return {};
  return {status->code, (*shell)->Stdout()};
}

TEST_P(FunctionPageTest, ZestorCallExamplesPrintWhatThePageShows) {
  ASSERT_FALSE(page_.examples.empty()) << "the page has no zestor-call examples";
  zestor::Result<zestor::host::TempDir> tmp = zestor::host::TempDir::Make("zestor-docs-");
  ASSERT_TRUE(tmp.ok());
  zestor::Result<zestor::host::TempDir> bin = ZestorCallWithPluginUnderTest();
  ASSERT_TRUE(bin.ok()) << bin.error().Message();
  for (const docs::ConsoleExample& example : page_.examples) {
    SCOPED_TRACE(example.command);
    ASSERT_EQ(example.command.rfind("zestor-call ", 0), 0u) << "an example runs zestor-call";
    const ShellOutcome outcome = RunShell(example.command, bin->path(), tmp->path());
    EXPECT_EQ(outcome.output, example.output);
    // A printed result means status 0, a function error status 1, an
    // argument refused as the host refuses it status 2.
    if (example.output == "true\n" || example.output == "false\n") {
      EXPECT_EQ(outcome.code, 0);
    } else if (example.output.rfind("function error: ", 0) == 0) {
      EXPECT_EQ(outcome.code, 1);
    } else if (example.output.rfind("Invalid value for \"", 0) == 0) {
      EXPECT_EQ(outcome.code, 2);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp->path())) << "zestor-call left files behind";
}

auto PageName = [](const ::testing::TestParamInfo<std::string>& info) { return info.param; };

INSTANTIATE_TEST_SUITE_P(Pages, FunctionPageTest, ::testing::ValuesIn(PageNames()), PageName);
INSTANTIATE_TEST_SUITE_P(Pages, ConfigurationExampleTest, ::testing::ValuesIn(PageNames()),
                         PageName);

}  // namespace
}  // namespace zestor::call
