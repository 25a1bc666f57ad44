#include "tools/simhost/flight/timeline.h"

#include "frame/tags.h"

namespace simhost::flight {

const scenario::Step* Timeline::TakeReady(double simSeconds, double userAboveFieldFeet) {
  if (next_ >= steps_.size()) return nullptr;
  const scenario::Step& step = steps_[next_];
  if (step.atSeconds && simSeconds < *step.atSeconds) return nullptr;
  if (step.afterSeconds && simSeconds - lastTaken_ < *step.afterSeconds) return nullptr;
  if (step.aboveFieldFeet && !(userAboveFieldFeet > *step.aboveFieldFeet)) return nullptr;
  ++next_;
  lastTaken_ = simSeconds;
  return &step;
}

std::string DescribeAction(const scenario::Step& step) {
  using Action = scenario::Step::Action;
  switch (step.action) {
    case Action::kNone:
      return {};
    case Action::kMenu:
      return "chooses \"" + step.menuItem + "\" from \"" + step.menuTitle + "\"";
    case Action::kClick:
      return std::string("clicks ") + frame::TextOf(step.control).chars + " in window " + frame::TextOf(step.window).chars;
    case Action::kKey:
      return "presses key " + std::to_string(step.key) + " with modifiers " + std::to_string(step.modifiers);
    case Action::kCommand:
      return std::string("presses the key for ") + frame::TextOf(step.command).chars;
    case Action::kReset:
      return "resets the flight";
  }
  return {};
}

std::string DescribePilot(const scenario::Step& step) {
  using Mode = scenario::PilotMode;
  switch (step.pilot) {
    case Mode::kUnchanged:
      return {};
    case Mode::kHandsOff:
      return "hands off the controls";
    case Mode::kStationKeeping:
      return "keeps station behind " + step.towName;
    case Mode::kGliding:
      return "glides";
    case Mode::kThermals:
      return "glides to the nearest thermal reported and circles in it";
    case Mode::kSoaring:
      return "soars";
  }
  return {};
}

}  // namespace simhost::flight
