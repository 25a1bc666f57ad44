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
class TraceWriter::Block {
 public:
  explicit Block(std::ostream& out) : out_(out), block_(kBlock), p_(block_.data()), end_(p_ + kBlock) {}
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  // Room for the longest row: every cell is capped at kCellMax characters.
  void StartRow() {
    if (static_cast<std::size_t>(end_ - p_) < kRowMax) Flush();
    first_ = true;
  }
  void EndRow() { *p_++ = '\n'; }

  void Empty() { Separator(); }
  void Text(std::string_view text) {
    Separator();
    Raw(text);
  }
  void Integer(long value) {
    Separator();
    p_ = std::to_chars(p_, p_ + kCellMax, value).ptr;
  }
  void Fixed(double value, int decimals) {
    Separator();
    Number(value, decimals);
  }
  // A cell that mostly holds what it held a row before (the frame's length,
  // the weather, the thermals, the needle between its values): its text is
  // kept and copied again while the value stays the same, bit for bit.
  void KeptFixed(std::size_t slot, double value, int decimals) {
    Separator();
    Kept& kept = kept_[slot];
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (kept.length != 0 && kept.bits == bits) return Copy(kept);
    char* const start = p_;
    Number(value, decimals);
    Keep(kept, bits, start);
  }
  void KeptInteger(std::size_t slot, int value) {
    Separator();
    Kept& kept = kept_[slot];
    const auto word = static_cast<std::uint64_t>(static_cast<std::uint32_t>(value));
    if (kept.length != 0 && kept.bits == word) return Copy(kept);
    char* const start = p_;
    p_ = std::to_chars(p_, p_ + kCellMax, value).ptr;
    Keep(kept, word, start);
  }

 private:
  static constexpr std::size_t kCells = 36;
  static constexpr std::size_t kCellMax = 40;
  static constexpr std::size_t kRowMax = kCells * (kCellMax + 1) + 1;
  static constexpr std::size_t kBlock = 256 * 1024;

  static bool IsZero(const char* from, const char* to) {
    for (; from != to; ++from) {
      if (*from != '0' && *from != '.') return false;
    }
    return true;
  }

 public:
  void Flush() {
    out_.write(block_.data(), p_ - block_.data());
    p_ = block_.data();
  }

 private:
  void Raw(std::string_view text) {
    const std::size_t n = text.size() < kCellMax ? text.size() : kCellMax;
    std::memcpy(p_, text.data(), n);
    p_ += n;
  }
  void Separator() {
    if (!first_) *p_++ = ',';
    first_ = false;
  }
  void Number(double value, int decimals) {
    if (std::isnan(value)) {
      Raw("nan");  // whatever its sign bit says
      return;
    }
    // The row's room holds FixedText's: kCellMax is more than kFixedTextRoom.
    char* end = FixedText(p_, value, decimals);
    if (end == nullptr) {
      char* const cellEnd = p_ + kCellMax;
      std::to_chars_result r = std::to_chars(p_, cellEnd, value, std::chars_format::fixed, decimals);
      // Only an absurdly large value is too long in fixed notation.
      if (r.ec != std::errc{}) r = std::to_chars(p_, cellEnd, value, std::chars_format::scientific, decimals);
      end = r.ptr;
    }
    if (*p_ == '-' && IsZero(p_ + 1, end)) {
      std::memmove(p_, p_ + 1, static_cast<std::size_t>(end - p_ - 1));
      --end;
    }
    p_ = end;
  }

  struct Kept {
    std::uint64_t bits = 0;
    std::size_t length = 0;  // 0: nothing kept
    char text[kFixedTextRoom];
  };
  void Copy(const Kept& kept) {
    std::memcpy(p_, kept.text, sizeof kept.text);
    p_ += kept.length;
  }
  void Keep(Kept& kept, std::uint64_t bits, const char* start) {
    const auto length = static_cast<std::size_t>(p_ - start);
    kept.bits = bits;
    kept.length = length <= sizeof kept.text ? length : 0;
    std::memcpy(kept.text, start, sizeof kept.text);
  }
  std::ostream& out_;
  std::vector<char> block_;
  char* p_;
  char* end_;
  bool first_ = true;

 public:
  enum KeptSlot : std::size_t {
    kFrameSeconds,
    kNeedle,
    kThermals,                 // x and y of each of the three
    kWeather = kThermals + 6,  // its seven whole numbers
    kWindFrom = kWeather + 7,
    kWindKnots,
    kKeptSlots
  };

 private:
  Kept kept_[kKeptSlots];
};

namespace {

void WriteRow(TraceWriter::Block& row, const FrameSample& s) {
  row.StartRow();
  row.Integer(s.frame);
  row.Fixed(s.simSeconds, 4);
  row.KeptFixed(TraceWriter::Block::kFrameSeconds, s.frameSeconds, 6);
  row.Text(PhaseName(s.phase));

  const AircraftSample& u = s.user;
  row.Fixed(u.position.x, 4);
  row.Fixed(u.position.y, 4);
  row.Fixed(u.position.altitude, 2);
  row.Fixed(u.heightAboveGroundFeet, 2);
  row.Fixed(u.headingRadians * kDegreesPerRadian, 2);
  row.Fixed(u.pitchRadians * kDegreesPerRadian, 2);
  row.Fixed(u.bankRadians * kDegreesPerRadian, 2);
  row.Fixed(u.speedKnots, 2);
  row.Fixed(u.groundSpeedKnots, 2);
  row.Fixed(u.verticalSpeedFpm, 1);

  const AircraftSample& t = s.tug;
  row.Integer(t.present ? 1 : 0);
  if (t.present) {
    row.Fixed(t.position.x, 4);
    row.Fixed(t.position.y, 4);
    row.Fixed(t.position.altitude, 2);
    row.Fixed(t.headingRadians * kDegreesPerRadian, 2);
    row.Fixed(t.speedKnots, 2);
  } else {
    for (int i = 0; i < 5; ++i) row.Empty();
  }

  if (s.hasNeedle) {
    row.KeptFixed(TraceWriter::Block::kNeedle, s.needle, 1);
  } else {
    row.Empty();
  }

  std::size_t slot = TraceWriter::Block::kThermals;
  for (const ThermalSample& thermal : s.thermals) {
    if (thermal.active) {
      row.KeptFixed(slot, thermal.x, 4);
      row.KeptFixed(slot + 1, thermal.y, 4);
    } else {
      row.Empty();
      row.Empty();
    }
    slot += 2;
  }

  const WeatherSample& w = s.weather;
  const int whole[] = {w.surfaceTemperature, w.dewPoint,  w.windDirection, w.windSpeed,
                       w.gustSpeed,          w.layerBase, w.layerHeight};
  for (std::size_t i = 0; i < std::size(whole); ++i) row.KeptInteger(TraceWriter::Block::kWeather + i, whole[i]);
  row.KeptFixed(TraceWriter::Block::kWindFrom, s.windFromDegrees, 2);
  row.KeptFixed(TraceWriter::Block::kWindKnots, s.windKnots, 2);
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
