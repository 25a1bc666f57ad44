#include "tools/simhost/report/console_text.h"

#include <algorithm>
#include <cstring>

namespace simhost::report {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// How `c` is shown: itself, or its escape; `escape` holds at least 5 characters.
std::string_view Shown(char c, char* escape) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte != 0x7f) {
    escape[0] = c;
    return {escape, 1};
  }
  switch (c) {
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    case '\x1b':
      return "\\e";
    default:
      escape[0] = '\\';
      escape[1] = 'x';
      escape[2] = kHex[byte >> 4];
      escape[3] = kHex[byte & 15];
      return {escape, 4};
  }
}

}  // namespace

std::string ConsoleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  char escape[5];
  for (const char c : text) shown += Shown(c, escape);
  return shown;
}

const char* ConsoleText(std::string_view text, int indent, std::span<char> buffer) {
  static constexpr std::string_view kCut = "...";
  const std::size_t room = buffer.size() - 1;  // for the NUL
  std::size_t used = 0;
  char escape[5];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool newLine = text[i] == '\n' && indent >= 0;
    const std::string_view piece = newLine ? std::string_view{} : Shown(text[i], escape);
    const std::size_t length = newLine ? 1 + static_cast<std::size_t>(indent) : piece.size();
    // The cut mark must still fit after this piece unless it is the last.
    const std::size_t reserve = i + 1 < text.size() ? kCut.size() : 0;
    if (used + length + reserve > room) {
      std::memcpy(buffer.data() + used, kCut.data(), std::min(kCut.size(), room - used));
      used += std::min(kCut.size(), room - used);
      break;
    }
    if (newLine) {
      buffer[used] = '\n';
      std::memset(buffer.data() + used + 1, ' ', length - 1);
    } else {
      std::memcpy(buffer.data() + used, piece.data(), piece.size());
    }
    used += length;
  }
  buffer[used] = '\0';
  return buffer.data();
}

}  // namespace simhost::report
