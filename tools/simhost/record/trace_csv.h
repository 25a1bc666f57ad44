// The flight's trace: one comma-separated row per frame, for a spreadsheet or
// a plotting script.
//
// Columns, in order (a header line names them):
//   frame, time_s (end of the frame), frame_s (its duration), phase (words);
//   the user's aircraft: x_arcsec (north), y_arcsec (east), altitude_ft,
//     height_agl_ft, heading_deg (clockwise from north), pitch_deg (negative
//     nose-up), bank_deg, airspeed_kt, ground_speed_kt, vertical_speed_fpm
//     (negative down);
//   the tow aircraft: tug_present (1 or 0), tug_x_arcsec, tug_y_arcsec,
//     tug_altitude_ft, tug_heading_deg, tug_speed_kt, empty while absent;
//   needle_fpm, empty until the first value;
//   thermal1_x_arcsec, thermal1_y_arcsec, ... thermal3_y_arcsec, empty for an
//     empty slot;
//   the weather: surface_temp_f, dew_point_f, wind_dir_deg, wind_speed_kt,
//     gust_speed_kt, layer_base_ft, layer_height_ft (whole numbers);
//   the air's movement as the host moves objects: air_wind_dir_deg (where it
//     blows from), air_wind_speed_kt.
//
// Fixed decimals, so that a replay writes the same bytes: times 4 (durations
// 6), positions in arc-seconds 4, altitudes and heights 2, angles 2, speeds 2,
// the needle and the vertical speed 1. Numbers never depend on the locale: the
// decimal separator is always '.', there is no digit grouping, and "-0" is
// written "0". A value that is not a number is written "nan", "inf" or "-inf"
// rather than hidden.
#pragma once

#include <memory>
#include <ostream>

#include "tools/simhost/record/flight_record.h"

namespace simhost::record {

// Writes the trace as a flight goes, a few rows at a time, so that a long flight
// holds no more than a block of it in memory.
class TraceWriter {
 public:
  explicit TraceWriter(std::ostream& out);  // writes the header line
  ~TraceWriter();                           // hands the rest to the stream
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  void Add(const FrameSample& sample);
  // Hands what is gathered to the stream.
  void Flush();

  class Block;  // the rows gathered before they go to the stream

 private:
  std::unique_ptr<Block> block_;
};

// The trace of every sample the record keeps.
void WriteTrace(const FlightRecord& record, std::ostream& out);

}  // namespace simhost::record
