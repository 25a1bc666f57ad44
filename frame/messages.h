// Publishing a value to the host in the 72-byte message record.
//
// Each sender keeps one record in static storage and reuses it; only bytes 0
// to 11 and 24 to 31 are ever written, so the rest stays as cleared.
#pragma once

#include "frame/records.h"

namespace frame {

void ClearMessage(MessageRecord& record);

// [host thread] The host reads the record during the call.
void SendReal(MessageRecord& record, Tag sender, double value);

// The text must stay unchanged until the sender's next message.
void SendText(MessageRecord& record, Tag sender, const char* text);

}  // namespace frame
