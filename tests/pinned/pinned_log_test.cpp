// The masks of the pinned output: each masks exactly its part, and nothing
// else of a record changes but the order of its members.
#include "tests/pinned/pinned_log.h"

#include <gtest/gtest.h>

namespace zestor::pinned {
namespace {

// The socket path is used only as text to search for and need not exist. The source root must be
// the real checkout, since the caller cases look up server.cpp in it.
const MaskRules kRules{"/tmp/zestor-host-ab12/plugin42", ZESTOR_SOURCE_ROOT};

TEST(PinnedLogTest, MasksOnlyTheVaryingParts) {
  struct Case {
    const char* name;
    const char* line;
    const char* want;
  };
  const Case cases[] = {
      {"timestamp and duration",
       R"({"@timestamp":"2026-12-21T03:59:01.864967Z","ov_req_duration_ms":12,"n":12})",
       R"({"@timestamp":"<timestamp>","n":12,"ov_req_duration_ms":"<duration>"})"},
      {"absolute caller", R"({"@caller":"/work/main/protocol/ovprotov6/ov6server/server.cpp:123"})",
       R"({"@caller":"protocol/ovprotov6/ov6server/server.cpp:<line>"})"},
      {"relative caller", R"({"@caller":"protocol/ovprotov6/ov6server/server.cpp:7"})",
       R"({"@caller":"protocol/ovprotov6/ov6server/server.cpp:<line>"})"},
      // A path that names no file of the checkout keeps its prefix, so that a
      // moved file shows.
      {"caller of no file here", R"({"@caller":"/x/protocol/gone.cpp:9"})",
       R"({"@caller":"/x/protocol/gone.cpp:9"})"},
      {"caller without a line", R"({"@caller":"main.cpp"})", R"({"@caller":"main.cpp"})"},
      {"socket path inside a value",
       R"({"address":"/tmp/zestor-host-ab12/plugin42","note":"at /tmp/zestor-host-ab12/plugin42."})",
       R"({"address":"<socket>","note":"at <socket>."})"},
      {"keys sorted, values kept as written",
       R"({"b":"\u00e9\n","@level":"trace","a":[1, 2],"ov_rpc":"GetMetadata"})",
       R"({"@level":"trace","a":[1, 2],"b":"\u00e9\n","ov_rpc":"GetMetadata"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestOrdinals ordinals;
    zestor::Result<MaskedRecord> record = MaskRecord(c.line, kRules, ordinals);
    // Stops before the record of a failed result is read.
    ASSERT_TRUE(record.ok()) << record.error().Message();
    EXPECT_EQ(record->text, c.want);
  }
}

// The request seen first has the id that sorts last, so grouping by sorted id would swap the two.
// Its second record comes after the other request's, so grouping by adjacency would split it.
TEST(PinnedLogTest, GroupsRecordsByRequestInOrderOfFirstSight) {
  const std::string stderr_text =
      R"({"@message":"plugin address","address":"/tmp/zestor-host-ab12/plugin42"})"
      "\n"
      R"({"@message":"Received request","ov_req_id":"id-b","ov_rpc":"CallFunction"})"
      "\n"
      R"({"@message":"Received request","ov_req_id":"id-a","ov_rpc":"StopProvider"})"
      "\n"
      R"({"@message":"Served request","ov_req_id":"id-b","ov_rpc":"CallFunction"})"
      "\n"
      R"({"@message":"plugin exited"})"
      "\n";
  zestor::Result<PinnedLog> log = ReadPinnedLog(stderr_text, kRules);
  ASSERT_TRUE(log.ok()) << log.error().Message();
  EXPECT_EQ(log->startup,
            std::vector<std::string>{R"({"@message":"plugin address","address":"<socket>"})"});
  // The size must be asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(log->requests.size(), 2u);
  EXPECT_EQ(log->requests[0].rpc, "CallFunction");
  EXPECT_EQ(log->requests[0].records,
            (std::vector<std::string>{
                R"({"@message":"Received request","ov_req_id":"<req-1>","ov_rpc":"CallFunction"})",
                R"({"@message":"Served request","ov_req_id":"<req-1>","ov_rpc":"CallFunction"})"}));
  EXPECT_EQ(log->requests[1].rpc, "StopProvider");
  EXPECT_EQ(
      log->requests[1].records,
      std::vector<std::string>{
          R"({"@message":"Received request","ov_req_id":"<req-2>","ov_rpc":"StopProvider"})"});
  // This record has no request id, like the startup one; only its place after the first request
  // puts it here.
  EXPECT_EQ(log->outside_requests, std::vector<std::string>{R"({"@message":"plugin exited"})"});
}

// The three lines fail in different ways: no JSON at all, valid JSON that is not an object, and an
// object cut off before its value.
TEST(PinnedLogTest, RefusesLinesThatAreNoRecords) {
  for (const char* line : {"plain text", "[1]", R"({"a":)"}) {
    SCOPED_TRACE(line);
    RequestOrdinals ordinals;
    // The expected text names no cause, so Message() must give the wrapping text alone. The lines
    // are shorter than the 300-byte excerpt and appear whole.
    EXPECT_EQ(MaskRecord(line, kRules, ordinals).error().Message(),
              std::string("not a JSON record: ") + line);
  }
}

}  // namespace
}  // namespace zestor::pinned
