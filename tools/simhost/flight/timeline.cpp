#include "tools/simhost/flight/timeline.h"

#include <cmath>

#include "frame/tags.h"

namespace simhost::flight {

const scenario::Step* Timeline::TakeReady(double simSeconds, double userAboveFieldFeet) {
  if (next_ >= steps_.size()) return nullptr;
  const scenario::Step& step = steps_[next_];
  if (!highestFeet_ || userAboveFieldFeet > *highestFeet_) highestFeet_ = userAboveFieldFeet;
  if (step.atSeconds && simSeconds < *step.atSeconds) return nullptr;
  if (step.afterSeconds && simSeconds - lastTaken_ < *step.afterSeconds) return nullptr;
  if (step.aboveFieldFeet && !(userAboveFieldFeet > *step.aboveFieldFeet)) return nullptr;
  ++next_;
  lastTaken_ = simSeconds;
  highestFeet_.reset();
  return &step;
}

std::string Timeline::Waiting(double simSeconds) const {
  if (next_ >= steps_.size()) return {};
  const scenario::Step& step = steps_[next_];
  std::string what;
  const auto add = [&](const std::string& condition) { what += (what.empty() ? "" : " and ") + condition; };
  const auto seconds = [](double s) { return std::to_string(std::lround(s)) + " s"; };
  if (step.atSeconds) add("at " + seconds(*step.atSeconds) + " (the flight ended at " + seconds(simSeconds) + ")");
  if (step.afterSeconds) {
    add("after " + seconds(*step.afterSeconds) + " (the flight ended " + seconds(simSeconds - lastTaken_) + " after " +
        (next_ == 0 ? std::string("its start") : steps_[next_ - 1].where) + ")");
  }
  if (step.aboveFieldFeet) {
    const std::string reached =
        highestFeet_ ? "the glider reached " + std::to_string(std::lround(*highestFeet_)) + " ft above the field"
                     : "the flight ended first";
    add("above_field " + std::to_string(std::lround(*step.aboveFieldFeet)) + " ft (" + reached + ")");
  }
  if (what.empty()) what = "its turn (the flight ended first)";
  const std::size_t after = steps_.size() - next_ - 1;
  if (after > 0) what += "; " + std::to_string(after) + (after == 1 ? " step after it" : " steps after it") + " not taken";
  return step.where + " was still waiting: " + what;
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
