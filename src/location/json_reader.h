#pragma once
// A small JSON reader for the launchers' data files. Every read is checked
// against the end of the text and the nesting depth is bounded, so a damaged
// file gives FormatError "<context>: <what> at offset N", never a crash.
#include <string>
#include <string_view>
#include <vector>

namespace glossarion {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    // A string's value in UTF-8, or a number as written.
    std::string text;
    // An array's items, or an object's member values beside their names.
    std::vector<JsonValue> items;
    std::vector<std::string> names;

    // The first member named name of an object; nullptr when there is none
    // or this is no object.
    const JsonValue* Member(std::string_view name) const;
};

JsonValue ParseJson(std::string_view text, const std::string& context);

}  // namespace glossarion
