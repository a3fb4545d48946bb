// ReflectionServer: the standard gRPC server-reflection service, in its
// "grpc.reflection.v1.ServerReflection" and
// "grpc.reflection.v1alpha.ServerReflection" forms, answered from a
// ReflectionIndex. The two forms have the same messages in different
// packages, so one template serves both.
#pragma once

#include <grpcpp/grpcpp.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/internal/grpcstd/grpc/reflection/v1/reflection.grpc.pb.h"
#include "plugin/internal/grpcstd/grpc/reflection/v1alpha/reflection.grpc.pb.h"
#include "plugin/reflection_index.h"

namespace zestor::plugin {

// Serves a bidirectional reflection stream in which each request read gets one response, in order.
// ServerReflectionInfo runs the stream and hands each request to Answer, which picks the index
// lookup from the kind of question and fills the response through Files or Error. A failed lookup
// is reported inside the response, so the stream stays open for further questions. The only state
// is the shared, read-only index; everything else lives in the call.
template <typename Service, typename Request, typename Response>
class ReflectionServer final : public Service {
 public:
  // Shares ownership of the index, so it stays alive as long as this service does.
  explicit ReflectionServer(std::shared_ptr<const ReflectionIndex> index)
      : index_(std::move(index)) {}

  grpc::Status ServerReflectionInfo(grpc::ServerContext*,
                                    grpc::ServerReaderWriter<Response, Request>* stream) override {
    Request request;
    // Read returns false once the client has finished sending or the call is broken; a failed
    // Write means no more responses can be sent. Both end the loop and return OK.
    while (stream->Read(&request)) {
      Response response = Answer(request);
      if (!stream->Write(response)) break;
      request.Clear();
    }
    return grpc::Status::OK;
  }

  // Uses no stream state, so the result depends on the request and the index alone.
  Response Answer(const Request& request) const {
    Response response;
    // The host and the whole request are echoed before the switch, so error responses carry them
    // too and a client can match each answer to its question.
    response.set_valid_host(request.host());
    *response.mutable_original_request() = request;
    switch (request.message_request_case()) {
      case Request::kFileByFilename:
        Files(index_->FileByName(request.file_by_filename()), "file not found", response);
        break;
      case Request::kFileContainingSymbol:
        Files(index_->FileContainingSymbol(request.file_containing_symbol()), "symbol not found",
              response);
        break;
      case Request::kFileContainingExtension:
        Files(
            index_->FileContainingExtension(request.file_containing_extension().containing_type(),
                                            request.file_containing_extension().extension_number()),
            "extension not found", response);
        break;
      // An unknown type is an error, while a known type without extensions gets a normal response
      // with its name and no numbers.
      case Request::kAllExtensionNumbersOfType: {
        std::optional<std::vector<int>> numbers =
            index_->ExtensionNumbers(request.all_extension_numbers_of_type());
        if (!numbers) {
          Error(grpc::StatusCode::NOT_FOUND, "type not found", response);
          break;
        }
        auto* out = response.mutable_all_extension_numbers_response();
        out->set_base_type_name(request.all_extension_numbers_of_type());
        for (int number : *numbers) out->add_extension_number(number);
        break;
      }
      // An empty list still selects this response kind, because the mutable accessor sets the
      // oneof before any name is added.
      case Request::kListServices: {
        auto* out = response.mutable_list_services_response();
        for (const std::string& name : index_->ServiceNames()) out->add_service()->set_name(name);
        break;
      }
      // Also reached when the request has none of the question fields set.
      default:
        Error(grpc::StatusCode::UNIMPLEMENTED, "the reflection request type is not supported",
              response);
        break;
    }
    return response;
  }

 private:
  // Selects the error member of the response oneof and stores the numeric gRPC code in it, for
  // example 5 for NOT_FOUND. The status of the call itself is not affected.
  static void Error(grpc::StatusCode code, const char* message, Response& response) {
    auto* error = response.mutable_error_response();
    error->set_error_code(static_cast<int>(code));
    error->set_error_message(message);
  }
  // Common ending of the three file lookups: nullopt becomes NOT_FOUND with the caller's text,
  // otherwise each serialized file becomes one entry in the index's order. A file with two imports
  // that import nothing gives three entries, the requested file first.
  static void Files(const std::optional<std::vector<std::string>>& files, const char* not_found,
                    Response& response) {
    if (!files) {
      Error(grpc::StatusCode::NOT_FOUND, not_found, response);
      return;
    }
    auto* out = response.mutable_file_descriptor_response();
    for (const std::string& file : *files) out->add_file_descriptor_proto(file);
  }

  std::shared_ptr<const ReflectionIndex> index_;
};

using ReflectionServerV1 = ReflectionServer<grpc::reflection::v1::ServerReflection::Service,
                                            grpc::reflection::v1::ServerReflectionRequest,
                                            grpc::reflection::v1::ServerReflectionResponse>;
using ReflectionServerV1Alpha =
    ReflectionServer<grpc::reflection::v1alpha::ServerReflection::Service,
                     grpc::reflection::v1alpha::ServerReflectionRequest,
                     grpc::reflection::v1alpha::ServerReflectionResponse>;

}  // namespace zestor::plugin
