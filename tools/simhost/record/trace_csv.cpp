#include "tools/simhost/record/trace_csv.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string_view>
#include <system_error>
#include <vector>

#include "tools/simhost/record/fixed_text.h"

namespace simhost::record {
namespace {

constexpr std::string_view kHeader =
    "frame,time_s,frame_s,phase,"
    "x_arcsec,y_arcsec,altitude_ft,height_agl_ft,heading_deg,pitch_deg,bank_deg,airspeed_kt,"
    "ground_speed_kt,vertical_speed_fpm,"
    "tug_present,tug_x_arcsec,tug_y_arcsec,tug_altitude_ft,tug_heading_deg,tug_speed_kt,"
    "needle_fpm,"
    "thermal1_x_arcsec,thermal1_y_arcsec,thermal2_x_arcsec,thermal2_y_arcsec,thermal3_x_arcsec,thermal3_y_arcsec,"
    "surface_temp_f,dew_point_f,wind_dir_deg,wind_speed_kt,gust_speed_kt,layer_base_ft,layer_height_ft,"
    "air_wind_dir_deg,air_wind_speed_kt\n";

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

}  // namespace

// Rows go into one block that is handed to the stream when it is nearly full:
// no allocation per row or per cell, and few calls into the stream. The block
// is larger than a file stream's own buffer, so that the stream passes it on
// as it is rather than copying it once more.
//
// A row's cells are first written each into a slot of its own, and packed into
// the block when the row ends: no conversion waits for the one before it to
// know where it starts, so they overlap. A slot keeps its text from the row
// before, and a cell that mostly holds what it held then (the frame's length,
// the weather, the thermals, the needle between its values) is not written
// again while its value stays the same, bit for bit.
class TraceWriter::Block {
 public:
  explicit Block(std::ostream& out) : out_(out), block_(kBlock), p_(block_.data()), end_(p_ + kBlock) {}
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  void Empty(std::size_t cell) { Set(cell, 0); }
  void Text(std::size_t cell, std::string_view text) {
    const std::size_t n = text.size() < kCellMax ? text.size() : kCellMax;
    std::memcpy(slots_[cell].text, text.data(), n);
    Set(cell, n);
  }
  void Integer(std::size_t cell, long value) {
    char* const start = slots_[cell].text;
    Set(cell, static_cast<std::size_t>(std::to_chars(start, start + kCellMax, value).ptr - start));
  }
  void Fixed(std::size_t cell, double value, int decimals) { Set(cell, Number(slots_[cell].text, value, decimals)); }
  void KeptFixed(std::size_t cell, double value, int decimals) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (Holds(cell, bits)) return;
    Fixed(cell, value, decimals);
    Keep(cell, bits);
  }
  void KeptInteger(std::size_t cell, int value) {
    const auto word = static_cast<std::uint64_t>(static_cast<std::uint32_t>(value));
    if (Holds(cell, word)) return;
    Integer(cell, value);
    Keep(cell, word);
  }

  // The row's cells into the block, each followed by its separator.
  void EndRow() {
    if (static_cast<std::size_t>(end_ - p_) < kRowMax) Flush();
    char* p = p_;
    for (const Slot& slot : slots_) {
      std::memcpy(p, slot.text, sizeof slot.text);
      p += slot.length;
      *p++ = ',';
    }
    p[-1] = '\n';
    p_ = p;
  }

  void Flush() {
    out_.write(block_.data(), p_ - block_.data());
    p_ = block_.data();
  }

 private:
  static constexpr std::size_t kCells = 36;
  static constexpr std::size_t kCellMax = 40;
  // Copied whole: room for the longest cell and for FixedText's fixed-length copies.
  static constexpr std::size_t kSlotRoom = 48;
  static_assert(kSlotRoom >= kCellMax && kSlotRoom >= kFixedTextRoom);
  static constexpr std::size_t kRowMax = kCells * (kSlotRoom + 1);
  static constexpr std::size_t kBlock = 256 * 1024;

  struct Slot {
    char text[kSlotRoom] = {};
    std::size_t length = 0;
    std::uint64_t bits = 0;
    bool kept = false;  // text is that of `bits`
  };

  static bool IsZero(const char* from, const char* to) {
    for (; from != to; ++from) {
      if (*from != '0' && *from != '.') return false;
    }
    return true;
  }

  // The cell's text at `out`, which has kSlotRoom of room; its length.
  static std::size_t Number(char* out, double value, int decimals) {
    if (std::isnan(value)) {
      std::memcpy(out, "nan", 3);  // whatever its sign bit says
      return 3;
    }
    char* end = FixedText(out, value, decimals);
    if (end == nullptr) {
      char* const cellEnd = out + kCellMax;
      std::to_chars_result r = std::to_chars(out, cellEnd, value, std::chars_format::fixed, decimals);
      // Only an absurdly large value is too long in fixed notation.
      if (r.ec != std::errc{}) r = std::to_chars(out, cellEnd, value, std::chars_format::scientific, decimals);
      end = r.ptr;
    }
    if (*out == '-' && IsZero(out + 1, end)) {
      std::memmove(out, out + 1, static_cast<std::size_t>(end - out - 1));
      --end;
    }
    return static_cast<std::size_t>(end - out);
  }

  void Set(std::size_t cell, std::size_t length) {
    slots_[cell].length = length;
    slots_[cell].kept = false;
  }
  bool Holds(std::size_t cell, std::uint64_t bits) const { return slots_[cell].kept && slots_[cell].bits == bits; }
  void Keep(std::size_t cell, std::uint64_t bits) {
    slots_[cell].bits = bits;
    slots_[cell].kept = true;
  }

  std::ostream& out_;
  std::vector<char> block_;
  char* p_;
  char* end_;
  Slot slots_[kCells];
};

namespace {

void WriteRow(TraceWriter::Block& row, const FrameSample& s) {
  std::size_t cell = 0;
  row.Integer(cell++, s.frame);
  row.Fixed(cell++, s.simSeconds, 4);
  row.KeptFixed(cell++, s.frameSeconds, 6);
  row.Text(cell++, PhaseName(s.phase));

  const AircraftSample& u = s.user;
  row.Fixed(cell++, u.position.x, 4);
  row.Fixed(cell++, u.position.y, 4);
  row.Fixed(cell++, u.position.altitude, 2);
  row.Fixed(cell++, u.heightAboveGroundFeet, 2);
  row.Fixed(cell++, u.headingRadians * kDegreesPerRadian, 2);
  row.Fixed(cell++, u.pitchRadians * kDegreesPerRadian, 2);
  row.Fixed(cell++, u.bankRadians * kDegreesPerRadian, 2);
  row.Fixed(cell++, u.speedKnots, 2);
  row.Fixed(cell++, u.groundSpeedKnots, 2);
  row.Fixed(cell++, u.verticalSpeedFpm, 1);

  const AircraftSample& t = s.tug;
  row.Integer(cell++, t.present ? 1 : 0);
  if (t.present) {
    row.Fixed(cell++, t.position.x, 4);
    row.Fixed(cell++, t.position.y, 4);
    row.Fixed(cell++, t.position.altitude, 2);
    row.Fixed(cell++, t.headingRadians * kDegreesPerRadian, 2);
    row.Fixed(cell++, t.speedKnots, 2);
  } else {
    for (int i = 0; i < 5; ++i) row.Empty(cell++);
  }

  if (s.hasNeedle) {
    row.KeptFixed(cell++, s.needle, 1);
  } else {
    row.Empty(cell++);
  }

  for (const ThermalSample& thermal : s.thermals) {
    if (thermal.active) {
      row.KeptFixed(cell++, thermal.x, 4);
      row.KeptFixed(cell++, thermal.y, 4);
    } else {
      row.Empty(cell++);
      row.Empty(cell++);
    }
  }

  const WeatherSample& w = s.weather;
  const int whole[] = {w.surfaceTemperature, w.dewPoint,  w.windDirection, w.windSpeed,
                       w.gustSpeed,          w.layerBase, w.layerHeight};
  for (const int value : whole) row.KeptInteger(cell++, value);
  row.KeptFixed(cell++, s.windFromDegrees, 2);
  row.KeptFixed(cell++, s.windKnots, 2);
  row.EndRow();
}

}  // namespace

TraceWriter::TraceWriter(std::ostream& out) : block_(std::make_unique<Block>(out)) {
  out.write(kHeader.data(), static_cast<std::streamsize>(kHeader.size()));
}

TraceWriter::~TraceWriter() { Flush(); }

void TraceWriter::Add(const FrameSample& sample) { WriteRow(*block_, sample); }

void TraceWriter::Flush() { block_->Flush(); }

void WriteTrace(const FlightRecord& record, std::ostream& out) {
  TraceWriter writer(out);
  for (const FrameSample& sample : record.samples) writer.Add(sample);
}

}  // namespace simhost::record
