/*
 * Supplies the title and running-text wording that conversion messages use for a kind of data.
 */
#include "framework/internal/fromproto6/description_title.h"

namespace fromproto6 {

std::string DescriptionTitle(std::string_view description) {
  if (description == "plan") return "Plan";
  if (description == "state") return "State";
  if (description == "configuration") return "Configuration";
  if (description == "ephemeral result data") return "Ephemeral Result Data";
  return "Data";
}

// Unlike the title, an unrecognised description passes through: "widget" gives "widget" here but
// "Data" above.
std::string DescriptionText(std::string_view description) {
  if (description.empty()) return "data";
  return std::string(description);
}

}  // namespace fromproto6
