// A small JSON writer for the data a page embeds: strings are escaped so
// that no text of the input can close the script element that holds them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::view {

// s as a JSON string literal, with <, > and & written as \u escapes.
std::string jsonstring(std::string_view s);
// [1,2,3]
std::string jsonints(const std::vector<int>& v);
// ["a","b"]
std::string jsonstrings(const std::vector<std::string>& v);
// [x,y] of numbers already formatted (written as they are).
std::string jsonraw(const std::vector<std::string>& v);

}  // namespace tolvane::view
