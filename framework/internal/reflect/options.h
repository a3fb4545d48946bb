// Options of the conversion from wire values into native targets.
#pragma once

namespace reflect {

struct Options {
  // A null value that no hook handles becomes the target's empty value
  // instead of an error.
  bool UnhandledNullAsEmpty = false;
  // An unknown value that no hook handles becomes the target's empty value
  // instead of an error.
  bool UnhandledUnknownAsEmpty = false;
};

}  // namespace reflect
