// The function pages in docs/functions/ checked against the plug-in: every
// function has a page and every page a function; each page's signature,
// summary and parameter table equal what GetFunctions reports; and each
// example ("$ zestor-call ..." followed by its output in a console block) is
// run through the shell and prints exactly what the page shows. The plug-in
// is the one under test: zestor-call on the examples' PATH is a script that
// hands it --plugin.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "protocol/ovprotov6/internal/ovplugin6/ovplugin6.grpc.pb.h"
#include "tests/host/plugin_session.h"
#include "tests/host/plugin_under_test.h"
#include "tests/host/temp_dir.h"
#include "tools/zestor-call/function_signature.h"
#include "tools/zestor-call/type_text.h"

namespace zestor::call {
namespace {

using namespace std::chrono_literals;

struct ParameterRow {
  std::string position, name, type, null_allowed, description;
};

struct Example {
  std::string command;
  std::string output;  // the lines after the command, each ending in a line end
};

struct Page {
  std::string title;
  std::string summary;
  std::string signature;
  std::vector<ParameterRow> rows;
  std::vector<Example> examples;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Trim(std::string text) {
  const size_t begin = text.find_first_not_of(' ');
  const size_t end = text.find_last_not_of(' ');
  return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

std::string Unquote(std::string cell) {
  cell = Trim(cell);
  if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') {
    return cell.substr(1, cell.size() - 2);
  }
  return cell;
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|') {
      cells.push_back(Unquote(cell));
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

Page ParsePage(const std::string& text) {
  Page page;
  const std::vector<std::string> lines = Lines(text);
  std::string section;
  bool in_code = false;
  std::string code_kind;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("```", 0) == 0) {
      in_code = !in_code;
      code_kind = in_code ? line.substr(3) : "";
      continue;
    }
    if (in_code) {
      if (section == "Signature" && page.signature.empty()) page.signature = line;
      if (section == "Examples" && code_kind == "console") {
        if (line.rfind("$ ", 0) == 0) {
          page.examples.push_back({line.substr(2), ""});
        } else if (!page.examples.empty()) {
          page.examples.back().output += line + "\n";
        }
      }
      continue;
    }
    if (line.rfind("# ", 0) == 0) {
      page.title = line.substr(2);
    } else if (line.rfind("## ", 0) == 0) {
      section = line.substr(3);
    } else if (section.empty() && !line.empty() && page.summary.empty()) {
      page.summary = line;
    } else if (section == "Parameters" && line.rfind("| ", 0) == 0 &&
               line.rfind("| Position", 0) != 0) {
      const std::vector<std::string> cells = Cells(line);
      if (cells.size() == 5)
        page.rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4]});
    }
  }
  return page;
}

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

TEST(FunctionDocsTest, EveryFunctionHasOnePage) {
  std::vector<std::string> functions;
  for (const auto& [name, signature] : Reported()) functions.push_back(name);
  EXPECT_EQ(functions.size(), 36u);
  EXPECT_EQ(PageNames(), functions);
}

class FunctionPageTest : public ::testing::TestWithParam<std::string> {
 protected:
  Page page_ = ParsePage(ReadFile(std::string(ZESTOR_DOCS_DIR) + "/" + GetParam() + ".md"));
};

TEST_P(FunctionPageTest, SignatureMatchesGetFunctions) {
  const auto found = Reported().find(GetParam());
  ASSERT_NE(found, Reported().end()) << "no function " << GetParam();
  const FunctionSignature& signature = found->second;
  EXPECT_EQ(page_.title, signature.name);
  EXPECT_EQ(page_.summary, signature.summary);
  EXPECT_EQ(page_.signature, SignatureLine(signature));
  ASSERT_EQ(page_.rows.size(), signature.parameters.size());
  for (size_t i = 0; i < page_.rows.size(); ++i) {
    const ParameterSignature& parameter = signature.parameters[i];
    const ParameterRow& row = page_.rows[i];
    SCOPED_TRACE(parameter.name);
    EXPECT_EQ(row.position, std::to_string(i));
    EXPECT_EQ(row.name, parameter.name);
    EXPECT_EQ(row.type, TypeText(parameter.type));
    EXPECT_EQ(row.null_allowed, parameter.allow_null ? "yes" : "no");
    EXPECT_EQ(row.description, parameter.description);
  }
}

struct ShellOutcome {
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

TEST_P(FunctionPageTest, ExamplesPrintWhatThePageShows) {
  ASSERT_FALSE(page_.examples.empty()) << "the page has no examples";
  zestor::Result<zestor::host::TempDir> tmp = zestor::host::TempDir::Make("zestor-docs-");
  ASSERT_TRUE(tmp.ok());
  zestor::Result<zestor::host::TempDir> bin = ZestorCallWithPluginUnderTest();
  ASSERT_TRUE(bin.ok()) << bin.error().Message();
  for (const Example& example : page_.examples) {
    SCOPED_TRACE(example.command);
    ASSERT_EQ(example.command.rfind("zestor-call ", 0), 0u) << "an example runs zestor-call";
    const ShellOutcome outcome = RunShell(example.command, bin->path(), tmp->path());
    EXPECT_EQ(outcome.output, example.output);
    // A printed result means status 0; a function error status 1.
    if (example.output == "true\n" || example.output == "false\n") {
      EXPECT_EQ(outcome.code, 0);
    } else if (example.output.rfind("function error: ", 0) == 0) {
      EXPECT_EQ(outcome.code, 1);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp->path())) << "zestor-call left files behind";
}

INSTANTIATE_TEST_SUITE_P(Pages, FunctionPageTest, ::testing::ValuesIn(PageNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
}  // namespace zestor::call
