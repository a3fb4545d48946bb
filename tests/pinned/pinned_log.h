// PinnedLog: a plug-in's standard error as JSON records in a form that is the
// same on every run of the same calls. Each record is rewritten with its
// members sorted by key and only these parts masked: "@timestamp", the
// request duration, the request id (an ordinal per request, so the records of
// one request still visibly share it), the socket path wherever it occurs,
// and in "@caller" the line number and whatever comes before the
// repository-relative path. Records are grouped by request, in the order in
// which each request's first record was written.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zestor::pinned {

struct MaskRules {
  // Replaced by "<socket>" in every member value.
  std::string socket_path;
  // The checkout: the longest tail of a "@caller" path that names a file
  // here is its repository-relative path.
  std::filesystem::path source_root;
};

struct RequestRecords {
  std::string rpc;  // "ov_rpc" of the request's records
  std::vector<std::string> records;
};

struct PinnedLog {
  // Records written before the first request's.
  std::vector<std::string> startup;
  std::vector<RequestRecords> requests;
  // Records of no request written after the first request's.
  std::vector<std::string> outside_requests;
};

// Request ids in order of first sight, each named "<req-N>".
class RequestOrdinals {
 public:
  std::string Name(const std::string& raw_id);

 private:
  std::map<std::string, std::string> names_;
};

struct MaskedRecord {
  std::string text;        // the record, masked, keys sorted
  std::string request_id;  // "ov_req_id" as written; empty when absent
  std::string rpc;         // "ov_rpc" as written; empty when absent
};

// One record line masked and re-written with sorted keys. Fails on a line
// that is not one JSON object.
zestor::Result<MaskedRecord> MaskRecord(std::string_view line, const MaskRules& rules,
                                        RequestOrdinals& ordinals);

// Every line of `stderr_text` through MaskRecord, grouped.
zestor::Result<PinnedLog> ReadPinnedLog(std::string_view stderr_text, const MaskRules& rules);

}  // namespace zestor::pinned
