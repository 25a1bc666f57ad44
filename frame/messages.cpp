/*
 * Fills a record the caller owns and passes it to the host, leaving bytes outside the header and
 * value untouched, so clearing comes before the first send.
 */
#include "frame/messages.h"

#include <cstring>

#include "frame/services.h"

namespace frame {

void ClearMessage(MessageRecord& record) { std::memset(&record, 0, sizeof record); }

// The double fills all 8 value bytes, so text left there needs no clearing first.
void SendReal(MessageRecord& record, Tag sender, double value) {
  record.id = tag::setd;
  record.sender = sender;
  record.kind = tag::real;
  record.value.real = value;
  HostSendMessage(&record);
}

void SendText(MessageRecord& record, Tag sender, const char* text) {
  record.id = tag::setd;
  record.sender = sender;
  record.kind = tag::cptr;
  std::memset(record.value.bytes, 0, sizeof record.value.bytes);  // a 32-bit pointer leaves 4 zero bytes
  record.value.text = text;
  HostSendMessage(&record);
}

}  // namespace frame
