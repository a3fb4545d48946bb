// RawState: stored state of an older schema version, as JSON or as a flat map.
#pragma once

#include <map>
#include <string>

namespace ovprotov6 {

struct RawState {
  std::string JSON;
  std::map<std::string, std::string> Flatmap;
};

}  // namespace ovprotov6
