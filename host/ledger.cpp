#include "host/ledger.h"

#include <utility>

namespace host {

void Ledger::Breach(std::string text) { breaches.push_back(std::move(text)); }

void Ledger::Note(std::string text) { notes.push_back(std::move(text)); }

void Ledger::Trace(std::string text) {
  if (tracing) calls.push_back(std::move(text));
}

}  // namespace host
