#include "tools/simhost/record/flight_record.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

namespace {

// Asks for the memory in large pages where the system gives them: one fault
// for 2 MiB rather than 512. Only advice; nothing changes if it is not taken.
void AdviseLargePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef __linux__
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kLarge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace

void FlightRecord::ReserveFor(double expectedFrames, double expectedSeconds) {
  const double most = double{kSampleLimit + 1};  // the kept frames and the last one
  samples.reserve(static_cast<std::size_t>(std::clamp(expectedFrames, 0.0, most)));
  AdviseLargePages(samples.data(), samples.capacity() * sizeof(FrameSample));
  // The first frame, one a second after it, and the last.
  track.reserve(static_cast<std::size_t>(std::clamp(expectedSeconds + 2.0, 0.0, double{kTrackLimit + 1})));
  console.reserve(kConsoleLinesKept);
}

ConsoleLine* FlightRecord::NewConsoleLine(double simSeconds) {
  if (console.size() == kConsoleLinesKept) {
    ++consoleDropped;
    return nullptr;
  }
  ConsoleLine& line = console.emplace_back();
  line.simSeconds = simSeconds;
  return &line;
}

void FlightRecord::Keep(const FrameSample& sample) {
  const long index = frames++;
  flownSeconds = sample.simSeconds;
  KeepOnTrack(sample);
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

// The first frame, then the first at or after each multiple of the track's
// spacing; at the limit every other one goes and the spacing doubles.
void FlightRecord::KeepOnTrack(const FrameSample& sample) {
  if (!track.empty() && sample.simSeconds < nextTrackSeconds_) return;
  if (track.size() == kTrackLimit) {
    // Each multiple of the doubled spacing is one of the spacing, so its
    // first frame is among those kept.
    trackSeconds *= 2;
    std::size_t kept = 1;  // the first frame stays
    for (std::size_t i = 1; i < track.size(); ++i) {
      if (track[i].simSeconds >= NextTrackSeconds(track[kept - 1])) track[kept++] = track[i];
    }
    track.resize(kept);
    nextTrackSeconds_ = NextTrackSeconds(track.back());
    if (sample.simSeconds < nextTrackSeconds_) return;
  }
  track.push_back(sample);
  nextTrackSeconds_ = NextTrackSeconds(sample);
}

// The multiple of the spacing past a frame.
double FlightRecord::NextTrackSeconds(const FrameSample& after) const {
  return (std::floor(after.simSeconds / trackSeconds) + 1.0) * trackSeconds;
}

void FlightRecord::Finish(const FrameSample& last) {
  if (!samples.empty() && samples.back().frame != last.frame) samples.push_back(last);
  if (!track.empty() && track.back().frame != last.frame) track.push_back(last);
}

}  // namespace simhost::record
