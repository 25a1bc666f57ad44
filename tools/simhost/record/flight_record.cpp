#include "tools/simhost/record/flight_record.h"

namespace simhost::record {

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kOnGround:
      return "on the ground";
    case Phase::kTow:
      return "tow";
    case Phase::kCruise:
      return "cruise";
    case Phase::kCircling:
      return "circling";
    case Phase::kFinalGlide:
      return "final glide";
    case Phase::kCircuit:
      return "circuit";
    case Phase::kRoundOut:
      return "round-out";
    case Phase::kHoldOff:
      return "hold-off";
    case Phase::kLandingRoll:
      return "landing roll";
    case Phase::kAtRest:
      return "at rest";
  }
  // A value cast from outside the enumeration.
  return "unknown";
}

void FlightRecord::Keep(const FrameSample& sample) {
  const long index = frames++;
  flownSeconds = sample.simSeconds;
  if (index % sampleStride != 0) return;
  if (samples.size() == kSampleLimit) {
    // Every other frame kept goes, and from now on every other one comes in.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < samples.size(); i += 2) samples[kept++] = samples[i];
    samples.resize(kept);
    sampleStride *= 2;
    if (index % sampleStride != 0) return;
  }
  samples.push_back(sample);
}

void FlightRecord::Finish(const FrameSample& last) {
  if (!samples.empty() && samples.back().frame != last.frame) samples.push_back(last);
}

}  // namespace simhost::record
