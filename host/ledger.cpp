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

void Ledger::Trace(std::string text) {
  if (tracing) calls.push_back(std::move(text));
}

}  // namespace host
