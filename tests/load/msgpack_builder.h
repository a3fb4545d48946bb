// Small MessagePack writers for building call arguments by hand, so that a
// test states the exact bytes the host sends.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace zestor::load {

// A string item of `text`'s bytes in its smallest form.
std::string MsgPackStr(const std::string& text);
// An integer in its smallest form.
std::string MsgPackInt(int64_t value);
// A float 64.
std::string MsgPackFloat(double value);
std::string MsgPackBool(bool value);
std::string MsgPackNil();
// An array of up to 15 already encoded items.
std::string MsgPackArray(std::initializer_list<std::string> items);
// A map of up to 15 texts to already encoded items.
std::string MsgPackMap(std::initializer_list<std::pair<std::string, std::string>> entries);
// A value in a dynamically typed slot: its JSON type form as binary, then
// the value.
std::string MsgPackDynamic(const std::string& json_type, const std::string& value);

// What a boolean result travels as: C3 true, C2 false, D4 00 00 unknown.
inline const std::string kMsgPackTrue = "\xc3";
inline const std::string kMsgPackFalse = "\xc2";
inline const std::string kMsgPackUnknown = std::string("\xd4\x00\x00", 3);

}  // namespace zestor::load
