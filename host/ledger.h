// What the host saw: contract breaches, notes about the add-on's files, the
// service calls, the messages to gauges, status and message texts, weather
// changes. Tests, scenarios and
// pictures read the ledger, never plug-in internals.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "frame/records.h"
#include "frame/service_list.h"

namespace host {

struct GaugeMessage {
  long frame;
  double simSeconds;
  frame::Tag sender;
  frame::Tag kind;
  double real;       // for `real`
  std::string text;  // for `cptr`
};

struct StatusText {
  long frame;
  double simSeconds;
  std::string text;
  int seconds;
};

struct WeatherChange {
  long frame;
  double simSeconds;
  frame::WeatherRecord weather;
};

class Ledger {
 public:
  // A rule of the contract was broken; tests fail on any.
  void Breach(std::string text);
  // A file of the add-on the host could not use, or a failure of the host's
  // own inside a service; the user's to fix, not a breach.
  void Note(std::string text);
  // One line of the call trace, kept only while tracing.
  void Trace(std::string text);

  bool tracing = false;
  long frame = 0;
  double simSeconds = 0.0;

  std::vector<std::string> breaches;
  // The host's notes about the add-on's files it could not use, each
  // "<file as the plug-in named it>: <what is wrong>": "Towlane.win: is a
  // folder", "buddy_gglider0.boy: does not exist", "Towlane.win: line 3: an
  // unknown directive"; and "<service>: <what>" for a failure of the host's
  // own that a service stopped from reaching the plug-in. Appended as they
  // happen; whoever shows them clears them.
  std::vector<std::string> notes;
  static constexpr std::size_t kNotesHeld = 1000;
  long notesDropped = 0;  // notes beyond kNotesHeld not yet cleared
  // A service ran out of memory: its answer was a failure the add-on did not
  // cause, so what the flight shows after it is the host's fault.
  bool outOfMemory = false;
  std::vector<std::string> calls;
  std::array<long, frame::kServiceCount> serviceCalls{};
  std::vector<GaugeMessage> messages;
  // Empties `messages`, keeping their texts' storage for the next ones, so
  // that a plug-in sending a text every frame costs the host no allocation.
  void ClearMessages();
  // An empty text for a new message, in storage a cleared one left.
  std::string SpareText();
  std::vector<StatusText> statusTexts;
  std::vector<std::string> shownMessages;
  std::vector<frame::Tag> reportedCommands;  // HostReportKeyCommand
  std::vector<WeatherChange> weatherChanges;
 private:
  static constexpr std::size_t kSpareTexts = 16;
  std::vector<std::string> spareTexts_;
};

}  // namespace host
