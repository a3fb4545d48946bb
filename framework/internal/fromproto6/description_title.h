// The wording of conversion messages for the kind of data being converted
// ("configuration", "plan", "state", ...).
#pragma once

#include <string>
#include <string_view>

namespace fromproto6 {

// "Plan", "State", "Configuration", "Ephemeral Result Data" for "plan",
// "state", "configuration", "ephemeral result data"; "Data" otherwise.
std::string DescriptionTitle(std::string_view description);

// The description as messages write it: "data" for an empty one.
std::string DescriptionText(std::string_view description);

}  // namespace fromproto6
