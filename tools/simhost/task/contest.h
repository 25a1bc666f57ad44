// The contest distances of a flight, scored from its track alone: the
// longest way through it via up to three turnpoints, and the largest closed
// triangles, flat and FAI. Each search is exact, the best over every choice
// of fixes: blocks of the track are bounded by the caps that hold them and
// only those that could still beat the best found are looked into.
//
// The rules:
// - Free distance: a start, up to three turnpoints and a finish, fixes of
//   the track in time order; the sum of the four legs (a point may repeat,
//   so fewer turnpoints are allowed for).
// - Triangle: three turnpoints in time order, and a start before the first
//   and a finish after the third as close together as the track allows. It
//   is closed when that gap is at most kClosingShare of the perimeter, and
//   it scores its perimeter less the gap. An FAI triangle also has each leg
//   at least kFaiLegShare of the perimeter; it is never longer than the
//   flat one, which it is also.
// All on the FAI sphere (sphere.h).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "tools/simhost/task/sphere.h"

namespace simhost::task {

inline constexpr double kClosingShare = 0.2;
inline constexpr double kFaiLegShare = 0.28;

struct FreeDistance {
  std::array<std::size_t, 5> fixes{};  // start, three turnpoints, finish
  double metres = 0.0;
};

struct Triangle {
  std::array<std::size_t, 5> fixes{};  // start, three turnpoints, finish
  double perimeterMetres = 0.0;
  double gapMetres = 0.0;  // start to finish
  double metres = 0.0;     // scored: the perimeter less the gap
  // Set when the search ran out of its work before proving this the best:
  // no triangle of the track is longer than this.
  std::optional<double> atMostMetres;
};

// The triples a triangle search may split, at least and for each fix of
// the track: many times what any flown task needs, but a track that circles the same few
// thermals for hours would have it split nearly every triple of fixes.
inline constexpr std::size_t kTriangleWorkLeast = 2000000;
inline constexpr std::size_t kTriangleWorkPerFix = 20;

enum class TriangleKind { kFlat, kFai };

// None for a track without a fix.
std::optional<FreeDistance> BestFreeDistance(std::span<const Unit> track);
// None when no closed triangle of that kind has a length.
std::optional<Triangle> BestTriangle(std::span<const Unit> track, TriangleKind kind);

// The rules of a triangle on its five fixes: its figures, or none when it is
// not closed or, for the FAI kind, a leg is too short. The search and its
// brute-force check in the tests both judge by it.
std::optional<Triangle> JudgeTriangle(std::span<const Unit> track, const std::array<std::size_t, 5>& fixes,
                                      TriangleKind kind);

}  // namespace simhost::task
