#pragma once
// A small strict JSON reader (no comments, no trailing commas, at most 33
// levels of values) and the two writing helpers the settings file is composed
// with. Number reading and writing never depend on the process locale.
#include <map>
#include <string>
#include <vector>

namespace Trv::Json {

enum Kind : int { kNull = 0, kBool = 1, kNumber = 2, kString = 3, kArray = 4, kObject = 5 };

// One value with a slot for every kind; only the slot of its kind counts.
struct Value {
    int kind = kNull;
    bool boolean = false;
    double number = 0.0;
    std::string text;  // UTF-8 as decoded
    std::vector<Value> items;
    std::map<std::string, Value> members;  // keys compared byte by byte

    // The member with exactly this key; null when none or not an object.
    const Value* Find(const std::string& key) const;
};

// Reads the whole text; on failure value is null and the answer false.
bool Parse(const std::string& text, Value& value);
// The text as a JSON string literal, quotes included.
std::string Quote(const std::string& text);
// Whole numbers below 9e15 as integers, others in fixed point with the given
// decimals; infinities and NaN as "0".
std::string Number(double x, int decimals);

}  // namespace Trv::Json
