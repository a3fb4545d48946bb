// Validity of a YAML text as a configuration object: its first document must
// decode into a map of text keys to values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace provider {

// The deepest nesting of mappings and sequences a valid document may have.
inline constexpr std::size_t kMaxYAMLNesting = 10000;

// Aliases count as the nodes they stand for. A document is refused when the
// nodes reached through aliases exceed both kYAMLAliasExpansionFloor and
// kYAMLAliasExpansionRatio times the nodes written in it.
inline constexpr std::uint64_t kYAMLAliasExpansionFloor = 1'000'000;
inline constexpr std::uint64_t kYAMLAliasExpansionRatio = 10;

// How far the parser may read ahead of what it has reported: bytes, and
// possible token starts (flow indicators and the first byte after blanks).
// Only a node that the parser cannot report before reading on runs ahead (a
// scalar, or a node that might be a mapping key, such as a flow collection
// inside a flow sequence); one beyond either limit makes the text invalid.
// They bound the parser's memory.
inline constexpr std::size_t kMaxYAMLLookahead = std::size_t{4} << 20;
inline constexpr std::size_t kMaxYAMLLookaheadTokens = 16384;

// The most %TAG directives a document may declare.
inline constexpr std::size_t kMaxYAMLTagDirectives = 64;

// Whether the first document of `text` decodes into a map of text keys:
//  - the empty text, comments or blanks only, and a null first document
//    ("~", "null", "Null", "NULL" or nothing, written plain) are valid;
//  - a root mapping is valid when every key in every mapping of the document
//    is a scalar (taken by its text: "1: a" is fine) or an alias of one, and
//    no key text repeats within one mapping;
//  - a root scalar that is not null, a root sequence, a syntax error (a tab
//    used for indentation, for one), a text that is not valid UTF-8 or holds a
//    character outside YAML's printable set, an unknown alias, an alias of a
//    node that contains it, nesting beyond kMaxYAMLNesting and excessive
//    alias expansion, a node beyond the lookahead limits and more than
//    kMaxYAMLTagDirectives %TAG directives (see above) make the text invalid.
// Further documents are not parsed.
//
// Time is linear in the length of `text` (aliases are counted, never
// expanded); nothing is written to standard error.
bool IsValidYAML(std::string_view text);

}  // namespace provider
