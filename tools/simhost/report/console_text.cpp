/*
 * Replaces control characters with visible escapes, one character at a time through Shown. One
 * overload builds a string; the other measures the whole text first, then copies as much as fits
 * into the caller's buffer, so it knows beforehand whether to keep room for the cut mark.
 */
#include "tools/simhost/report/console_text.h"

#include <cstring>

namespace simhost::report {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// How `c` is shown: itself, or its escape; `escape` holds at least 5 characters.
std::string_view Shown(char c, char* escape) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text whole. The unsigned cast matters
  // where char is signed, as such bytes would otherwise compare as negative.
  if (byte >= 0x20 && byte != 0x7f) {
    escape[0] = c;
    // This view points into the caller's array, so it holds only until the next call with the same
    // array.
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
      // The byte's two halves pick the hex digits: 0x07 becomes \x07, four characters.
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
  char escape[5];
  const auto length = [&](char c) {
    return c == '\n' && indent >= 0 ? 1 + static_cast<std::size_t>(indent) : Shown(c, escape).size();
  };
  const std::size_t room = buffer.size() - 1;  // for the NUL
  std::size_t whole = 0;
  for (const char c : text) whole += length(c);
  // Cut short, the text leaves room for the mark and never splits an escape or an indent.
  const std::size_t keep = whole <= room ? room : room - kCut.size();
  std::size_t used = 0;
  for (const char c : text) {
    const std::size_t n = length(c);
    if (used + n > keep) break;
    if (c == '\n' && indent >= 0) {
      buffer[used] = '\n';
      std::memset(buffer.data() + used + 1, ' ', n - 1);
    } else {
      std::memcpy(buffer.data() + used, Shown(c, escape).data(), n);
    }
    used += n;
  }
  if (whole > room) {
    std::memcpy(buffer.data() + used, kCut.data(), kCut.size());
    used += kCut.size();
  }
  buffer[used] = '\0';
  return buffer.data();
}

}  // namespace simhost::report
