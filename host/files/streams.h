// Text streams the host opens on a plug-in's behalf and reads value by value.
// Each is keyed by the address of the caller's record; the table keeps the
// content, so the caller's record only names the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "frame/records.h"
#include "host/files/input_file.h"

namespace host::files {

class StreamTable {
 public:
  // Reads the file named by stream->path (a host path) whole into memory.
  // False, leaving the table as it was, when the path has no NUL within its
  // 64 bytes, the mode does not start with 'r', or the file cannot be read;
  // in the last case `problem`, when given, says why ("does not exist").
  // Opening a record that is open already replaces its content.
  // A fault plan's failure of the read comes from `fault`.
  bool Open(frame::StreamRecord* stream, std::string* problem = nullptr, const ReadFaultQuery& fault = {});
  // Makes `stream` read from `text` instead of a file.
  void OpenText(frame::StreamRecord* stream, std::string text);
  // False when not open.
  bool Close(frame::StreamRecord* stream);
  bool IsOpen(const frame::StreamRecord* stream) const;
  std::size_t OpenCount() const { return streams_.size(); }

  // Each read consumes the next whitespace-separated item, whether or not it
  // parses; a text in double quotes is one item without its quotes. The whole
  // item must be the number: a decimal int32 for ReadInt, a finite decimal
  // floating number for ReadFloat and ReadDouble; a leading '+' is taken.
  // False, leaving *out unchanged, when no item is left, the item does not
  // parse or is out of range, or the stream is not open.
  bool ReadInt(frame::StreamRecord* stream, std::int32_t* out);
  bool ReadFloat(frame::StreamRecord* stream, float* out);
  bool ReadDouble(frame::StreamRecord* stream, double* out);
  // Writes at most size-1 characters of the next item and a NUL; the item is
  // consumed whole even when cut. With size <= 0 (or a null `out`) the item
  // is consumed, nothing is written and the result is false. False, writing
  // nothing, when no item is left or the stream is not open.
  bool ReadText(frame::StreamRecord* stream, char* out, int size);

 private:
  struct Stream {
    std::string text;
    std::size_t next = 0;  // offset of the first unread character
  };

  // The next item of an open stream, or nullopt when none is left or the
  // stream is not open. The view lives as long as the stream's content.
  std::optional<std::string_view> NextItem(const frame::StreamRecord* stream);

  std::map<const frame::StreamRecord*, Stream> streams_;
};

}  // namespace host::files
