// What the host saw: contract breaches, the service calls, the messages to
// gauges, status and message texts, weather changes. Tests, scenarios and
// pictures read the ledger, never plug-in internals.
#pragma once

#include <array>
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
  // One line of the call trace, kept only while tracing.
  void Trace(std::string text);

  bool tracing = false;
  long frame = 0;
  double simSeconds = 0.0;

  std::vector<std::string> breaches;
  std::vector<std::string> calls;
  std::array<long, frame::kServiceCount> serviceCalls{};
  std::vector<GaugeMessage> messages;
  std::vector<StatusText> statusTexts;
  std::vector<std::string> shownMessages;
  std::vector<frame::Tag> reportedCommands;  // HostReportKeyCommand
  std::vector<WeatherChange> weatherChanges;
  // The add-on files the host could not use, each "<file>: <what is wrong>".
  std::vector<std::string> notes;
};

}  // namespace host
