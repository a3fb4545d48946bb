// The whole wire value model in one include.
#pragma once

#include "protocol/ovtypes/attribute_path.h"
#include "protocol/ovtypes/attribute_path_error.h"
#include "protocol/ovtypes/attribute_path_step.h"
#include "protocol/ovtypes/attribute_path_stepper.h"
#include "protocol/ovtypes/errors.h"
#include "protocol/ovtypes/number.h"
#include "protocol/ovtypes/payload.h"
#include "protocol/ovtypes/type.h"
#include "protocol/ovtypes/value.h"
#include "protocol/ovtypes/value_converter.h"
#include "protocol/ovtypes/value_creator.h"
#include "protocol/ovtypes/value_diff.h"
#include "protocol/ovtypes/value_from_json_opts.h"
#include "protocol/ovtypes/walk.h"
