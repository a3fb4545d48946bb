// DataSource: the contract of a data source type as far as the provider contract needs it:
// its type name and its schema. The rest of the data source machinery is not part
// of this framework. Objects are made by factories, one fresh object per
// lookup.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/context.h"
#include "framework/diag/diagnostics.h"
#include "framework/provider/schema/schema.h"

namespace provider {

struct DataSourceMetadataRequest {
  // The provider's type name, the usual prefix of the data source type name.
  std::string ProviderTypeName;
};

struct DataSourceMetadataResponse {
  std::string TypeName;
};

struct DataSourceSchemaRequest {};

struct DataSourceSchemaResponse {
  schema::Schema Schema;
  diag::Diagnostics Diagnostics;
};

class DataSource {
 public:
  virtual ~DataSource() = default;

  virtual void Metadata(const zestor::Context& ctx, const DataSourceMetadataRequest& request,
                        DataSourceMetadataResponse* response) const = 0;
  virtual void Schema(const zestor::Context& ctx, const DataSourceSchemaRequest& request,
                      DataSourceSchemaResponse* response) const = 0;

  // The class name as %T prints it in messages; the demangled C++ name.
  virtual std::string TypeName() const;
};

// Makes a fresh data source object.
using DataSourceFactory = std::function<std::unique_ptr<DataSource>()>;

}  // namespace provider
