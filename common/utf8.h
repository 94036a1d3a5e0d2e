// Well-formed UTF-8 (RFC 3629): the one check every reader of text files uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessavar {

// Length in bytes of the well-formed UTF-8 sequence at the start of s (1 to 4); 0 when s is empty
// or does not start with one (overlong forms, surrogates, code points above U+10FFFF, cut-off
// sequences). codePoint, when given, receives the character of a well-formed sequence.
std::size_t Utf8SequenceLength(std::string_view s, std::uint32_t* codePoint = nullptr);

// Offset of the first byte that does not begin a well-formed UTF-8 sequence; nullopt for valid UTF-8.
std::optional<std::size_t> FirstInvalidUtf8(std::string_view text);

}  // namespace tessavar
