// The conversion between framework values and native targets in one include:
// Into / BuildValue / IsGenericAttrValue (wire value to native), FromValue
// (native to framework value), the path conversion to the wire, ElementsAs
// and As of collection and object values, the hook interfaces and field
// tables.
#pragma once

#include "framework/internal/reflect/attribute_path.h"
#include "framework/internal/reflect/build_value.h"
#include "framework/internal/reflect/collection_as.h"
#include "framework/internal/reflect/diag_into_incompatible_type.h"
#include "framework/internal/reflect/diag_new_attribute_value_into_wrong_type.h"
#include "framework/internal/reflect/field_table.h"
#include "framework/internal/reflect/from_value.h"
#include "framework/internal/reflect/into.h"
#include "framework/internal/reflect/nullable.h"
#include "framework/internal/reflect/options.h"
#include "framework/internal/reflect/unknownable.h"
