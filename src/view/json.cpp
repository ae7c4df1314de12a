// The JSON writer (see json.h).
#include "view/json.h"

#include <cstdio>

namespace tolvane::view {

std::string jsonstring(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    // Bytes of UTF-8 text above 0x7f would be negative in a signed char and pass for control
    // characters; as unsigned they are copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || c == '<' || c == '>' || c == '&') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string jsonints(const std::vector<int>& v) {
  std::string out = "[";
  for (size_t k = 0; k < v.size(); ++k) {
    if (k) out += ',';
    out += std::to_string(v[k]);
  }
  return out + "]";
}

std::string jsonstrings(const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t k = 0; k < v.size(); ++k) {
    if (k) out += ',';
    out += jsonstring(v[k]);
  }
  return out + "]";
}

// Each element must already be valid JSON. Callers also pass whole arrays and objects here, not
// just numbers.
std::string jsonraw(const std::vector<std::string>& v) {
  std::string out = "[";
  for (size_t k = 0; k < v.size(); ++k) {
    if (k) out += ',';
    out += v[k];
  }
  return out + "]";
}

}  // namespace tolvane::view
