/*
 * Serves input streams from memory: opening one loads the whole file, and the table keeps its text
 * and a read position under the record's pointer. The typed reads all take their next item from
 * NextItem, which moves the position, and then convert it. An item that fails to convert is
 * therefore used up, and the next read goes on after it.
 */
#include "host/files/streams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>
#include <type_traits>
#include <utility>

#include "frame/platform.h"
#include "host/files/input_file.h"

namespace host::files {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The item without one leading '+', or nullopt when what remains could not
// start a plain decimal number ("+-1", "inf", "nan" and the like).
std::optional<std::string_view> DecimalBody(std::string_view item) {
  if (!item.empty() && item.front() == '+') {
    item.remove_prefix(1);
    if (!item.empty() && item.front() == '-') return std::nullopt;
  }
  const std::string_view digits = item.substr(!item.empty() && item.front() == '-' ? 1 : 0);
  if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.')) {
    return std::nullopt;
  }
  return item;
}

// Succeeds only when the number takes up the whole item and fits the type: for a 32-bit integer
// "12abc", "3.5" and "3000000000" all fail. The target is written only on success, so a caller's
// default survives a bad item.
template <typename Number>
bool ParseWhole(std::string_view item, Number* out) {
  const std::optional<std::string_view> body = DecimalBody(item);
  if (!body || out == nullptr) return false;
  Number value{};
  const char* end = body->data() + body->size();
  const auto [stop, error] = std::from_chars(body->data(), end, value);
  if (error != std::errc() || stop != end) return false;
  if constexpr (std::is_floating_point_v<Number>) {
    if (!std::isfinite(value)) return false;
  }
  *out = value;
  return true;
}

}  // namespace

bool StreamTable::Open(frame::StreamRecord* stream, std::string* problem, const ReadFaultQuery& fault) {
  if (stream == nullptr || stream->mode[0] != 'r') return false;
  // The path is a fixed-size array that may lack its terminator, so the search is bounded by the
  // array's size.
  const void* terminator = std::memchr(stream->path, '\0', sizeof stream->path);
  if (terminator == nullptr) return false;
  const std::string_view path(stream->path, static_cast<const char*>(terminator) - stream->path);
  InputFile file = ReadInputFile(frame::ResolveHostPath(path), kInputFileLimit, fault);
  if (!file.text) {
    if (problem != nullptr) *problem = std::move(file.problem);
    return false;
  }
  // The table is touched only after a successful read, so a failed reopening leaves the record's
  // earlier text and position in place.
  OpenText(stream, std::move(*file.text));
  return true;
}

void StreamTable::OpenText(frame::StreamRecord* stream, std::string text) {
  streams_[stream] = Stream{std::move(text), 0};
}

bool StreamTable::Close(frame::StreamRecord* stream) { return streams_.erase(stream) != 0; }

bool StreamTable::IsOpen(const frame::StreamRecord* stream) const { return streams_.count(stream) != 0; }

// The view points into the stored text and must not be used after the stream is closed or opened
// again. From the text 12 "a b" x, successive calls give 12, then a b without its quotes, then x,
// then nullopt. An empty pair of quotes gives an empty item, not nullopt.
std::optional<std::string_view> StreamTable::NextItem(const frame::StreamRecord* stream) {
  const auto found = streams_.find(stream);
  if (found == streams_.end()) return std::nullopt;
  Stream& open = found->second;
  const std::string& text = open.text;
  std::size_t start = open.next;
  while (start < text.size() && IsSpace(text[start])) ++start;
  // A text in double quotes is one item, blanks and all.
  if (start < text.size() && text[start] == '"') {
    const std::size_t close = text.find('"', start + 1);
    if (close != std::string::npos) {
      open.next = close + 1;
      return std::string_view(text).substr(start + 1, close - start - 1);
    }
  }
  // An opening quote with no partner also ends up here and is treated as an ordinary character, so
  // the item runs to the next blank with the quote kept.
  std::size_t end = start;
  while (end < text.size() && !IsSpace(text[end])) ++end;
  open.next = end;
  if (start == end) return std::nullopt;
  return std::string_view(text).substr(start, end - start);
}

bool StreamTable::ReadInt(frame::StreamRecord* stream, std::int32_t* out) {
  const std::optional<std::string_view> item = NextItem(stream);
  return item && ParseWhole(*item, out);
}

bool StreamTable::ReadFloat(frame::StreamRecord* stream, float* out) {
  const std::optional<std::string_view> item = NextItem(stream);
  return item && ParseWhole(*item, out);
}

bool StreamTable::ReadDouble(frame::StreamRecord* stream, double* out) {
  const std::optional<std::string_view> item = NextItem(stream);
  return item && ParseWhole(*item, out);
}

bool StreamTable::ReadText(frame::StreamRecord* stream, char* out, int size) {
  const std::optional<std::string_view> item = NextItem(stream);
  if (!item || out == nullptr || size <= 0) return false;
  // One byte is kept for the terminator: with a size of 4, "hello" is stored as "hel". The read
  // still reports success, and the cut-off rest is not offered again.
  const std::size_t length = std::min(item->size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(out, item->data(), length);
  out[length] = '\0';
  return true;
}

}  // namespace host::files
