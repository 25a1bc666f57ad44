#include "host/ledger.h"

#include <utility>

namespace host {

void Ledger::Breach(std::string text) { breaches.push_back(std::move(text)); }

void Ledger::Note(std::string text) {
  // Bounded, for hosts that never clear them: a plug-in retrying a broken
  // file every frame of a long run would otherwise fill the memory.
  if (notes.size() < kNotesHeld) {
    notes.push_back(std::move(text));
  } else {
    ++notesDropped;
  }
}

void Ledger::ClearMessages() {
  for (GaugeMessage& message : messages) {
    if (spareTexts_.size() == kSpareTexts) break;
    // A text short enough to sit in the string itself has no storage to keep.
    if (message.text.capacity() > std::string().capacity()) spareTexts_.push_back(std::move(message.text));
  }
  messages.clear();
}

std::string Ledger::SpareText() {
  if (spareTexts_.empty()) return {};
  std::string text = std::move(spareTexts_.back());
  spareTexts_.pop_back();
  text.clear();
  return text;
}

void Ledger::Trace(std::string text) {
  if (tracing) calls.push_back(std::move(text));
}

}  // namespace host
