// The fixed texts that start the details of "Value Conversion Error"
// diagnostics; the cause's text follows each prefix.
#pragma once

namespace reflect {

// Used by AddConversionError and by the Summary of both diagnostic classes, so these errors share
// one heading. Tests compare the text literally, so a change here has to be made there too.
inline constexpr char kValueConversionErrorSummary[] = "Value Conversion Error";

// Starts the unknown, null and dynamic details, where an explaining sentence and the path and type
// lines follow. The closing blank line is the only separator, since callers join their text
// directly.
inline constexpr char kBuildPrefix[] =
    "An unexpected error was encountered trying to build a value. This is always an error in the "
    "provider. Please report the following to the provider developer:\n\n";
// Differs from kBuildPrefix only in saying "convert into a value", so the wording is what tells
// the two kinds of failure apart.
inline constexpr char kIntoValuePrefix[] =
    "An unexpected error was encountered trying to convert into a value. This is always an error "
    "in the provider. Please report the following to the provider developer:\n\n";
// Easily confused with kIntoTargetPrefix below, which says "the value"; they are separate texts,
// and swapping them changes the message.
inline constexpr char kConvertValuePrefix[] =
    "An unexpected error was encountered trying to convert value. This is always an error in the "
    "provider. Please report the following to the provider developer:\n\n";
// Names the Orvane value as the source of the conversion; kToWirePrefix covers the opposite
// direction.
inline constexpr char kFromWirePrefix[] =
    "An unexpected error was encountered trying to convert the Orvane value. This is always an "
    "error in the provider. Please report the following to the provider developer:\n\n";
// Says only that the target was a number, so which number type or value failed has to come from
// the cause.
inline constexpr char kToNumberPrefix[] =
    "An unexpected error was encountered trying to convert to number. This is always an error in "
    "the provider. Please report the following to the provider developer:\n\n";
// The counterpart of kIntoValuePrefix: here the value is the source and not the result.
inline constexpr char kFromValuePrefix[] =
    "An unexpected error was encountered trying to convert from value. This is always an error in "
    "the provider. Please report the following to the provider developer:\n\n";
// Speaks of validating the value's type, not of converting the value.
inline constexpr char kValidatePrefix[] =
    "An unexpected error was encountered trying to validate the Orvane value type. This is always "
    "an error in the provider. Please report the following to the provider developer:\n\n";
// DiagNewAttributeValueIntoWrongType puts this before its "Cannot use attr.Value" sentence, and
// its test compares the joined text in full.
inline constexpr char kToWirePrefix[] =
    "An unexpected error was encountered trying to convert into a Orvane value. This is always an "
    "error in the provider. Please report the following to the provider developer:\n\n";
// A more specific form of kToWirePrefix that names the Attribute value as the source.
inline constexpr char kAttrToWirePrefix[] =
    "An unexpected error was encountered trying to convert the Attribute value into a Orvane "
    "value. This is always an error in the provider. Please report the following to the provider "
    "developer:\n\n";

// Into with a target that is not a usable pointer.
inline constexpr char kIntoTargetPrefix[] =
    "An unexpected error was encountered trying to convert the value. This is always an error in "
    "the provider. Please report the following to the provider developer:\n\n";

// FromAttributeValue with a value of another wire type.
inline constexpr char kAttributeValueTypeMismatchPrefix[] =
    "An unexpected error was encountered while verifying an attribute value matched its expected "
    "type to prevent unexpected behavior or panics. This is always an error in the provider. "
    "Please report the following to the provider developer:\n\n";

// FromStruct with a record whose names differ from the object's attributes.
inline constexpr char kFromStructPrefix[] =
    "An unexpected error was encountered trying to convert from struct into an object. This is "
    "always an error in the provider. Please report the following to the provider developer:\n\n";

// The sentences that follow the build prefix for unhandled null, unknown and
// dynamic values.
inline constexpr char kUnhandledUnknownSentence[] =
    "Received unknown value, however the target type cannot handle unknown values. Use the "
    "corresponding `types` package type or a custom type that handles unknown values.\n\n";
// Offers a pointer type as well, which the unknown sentence does not: a null pointer can stand for
// null but has no separate state for unknown.
inline constexpr char kUnhandledNullSentence[] =
    "Received null value, however the target type cannot handle null values. Use the "
    "corresponding `types` package type, a pointer type or a custom type that handles null "
    "values.\n\n";
// The blank line at the end sets the "Path:" line that DynamicTypeDetail adds apart from this
// sentence.
inline constexpr char kDynamicSentence[] =
    "Reflection for dynamic types is currently not supported. Use the corresponding `types` "
    "package type or a custom type that handles dynamic values.\n\n";

// Conversion of collection and object values into native targets.
inline constexpr char kListElementsSummary[] = "List Element Conversion Error";
// Differs from the list summary only in the collection's name, which lets a reader of the heading
// tell the two apart.
inline constexpr char kSetElementsSummary[] = "Set Element Conversion Error";
// Names the map as a whole, without the "Element" of the list and set summaries.
inline constexpr char kMapSummary[] = "Map Conversion Error";
inline constexpr char kObjectSummary[] = "Object Conversion Error";
// The message of the failed wire conversion follows directly, with no phrase in between.
inline constexpr char kListElementsDetailPrefix[] =
    "An unexpected error was encountered trying to convert list elements. This is always an "
    "error in the provider. Please report the following to the provider developer:\n\n";
inline constexpr char kSetElementsDetailPrefix[] =
    "An unexpected error was encountered trying to convert set elements. This is always an error "
    "in the provider. Please report the following to the provider developer:\n\n";
// The phrase "error getting Orvane value for map: " that the map test expects next belongs to the
// appended text; adding it here would repeat it.
inline constexpr char kMapDetailPrefix[] =
    "An unexpected error was encountered trying to convert the map into an equivalent Orvane "
    "value. This is always an error in the provider. Please report the following to the provider "
    "developer:\n\n";
// The object test checks only that the detail starts with this text, so what follows may vary.
inline constexpr char kObjectDetailPrefix[] =
    "An unexpected error was encountered trying to convert object. This is always an error in the "
    "provider. Please report the following to the provider developer:\n\n";

// Path conversion to the wire.
inline constexpr char kPathConversionSummary[] = "Unable to Convert Attribute Path";
// Blames either the framework or a custom type, unlike the prefixes above that blame the provider,
// and ends in a full stop before the blank line where those have a colon.
inline constexpr char kPathConversionDetailPrefix[] =
    "An unexpected error occurred while trying to convert an attribute path. This is either an "
    "error in orvane-plugin-framework or a custom attribute type used by the provider. Please "
    "report the following to the provider developers.\n\n";

}  // namespace reflect
