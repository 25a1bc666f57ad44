#include "tools/simhost/record/trace_csv.h"

#include <array>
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

// The 36 names here, the cells WriteRow writes and kCells must agree in number, and the names must
// keep WriteRow's order; a new column means changing all three.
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
// as it is rather than copying it once more. A row is written through one
// pointer that each cell moves on, every cell followed by its ',' (the last
// one's turned into the line's end), so that the row is one stretch of code.
class TraceWriter::Block {
 public:
  // The two pointers are set from block_, so block_ must stay declared before them, and it must
  // not be resized while they are in use.
  explicit Block(std::ostream& out) : out_(out), block_(kBlock), p_(block_.data()), end_(p_ + kBlock) {}
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  // Frames wait in a short queue and are written a queue at a time: the
  // writing then runs as one loop, its code and tables warm, rather than a
  // row at a time between the frames' own work, which evicts them.
  void Add(const FrameSample& s) {
    queue_[queued_++] = s;
    if (queued_ == kQueue) WriteQueued();
  }

  void Flush() {
    WriteQueued();
    Pass();
  }

 private:
  static constexpr std::size_t kQueue = 64;

  void WriteQueued() {
    for (std::size_t i = 0; i < queued_; ++i) Row(queue_[i]);
    queued_ = 0;
  }
  void Row(const FrameSample& s);
  // Hands the rows written to the stream.
  void Pass() {
    out_.write(block_.data(), p_ - block_.data());
    p_ = block_.data();
  }

  static constexpr std::size_t kCells = 36;
  static constexpr std::size_t kCellMax = 40;
  static constexpr std::size_t kRowMax = kCells * (kCellMax + 1) + 1;
  static constexpr std::size_t kBlock = 2048 * 1024;

  static bool IsZero(const char* from, const char* to) {
    for (; from != to; ++from) {
      if (*from != '0' && *from != '.') return false;
    }
    return true;
  }

  static char* Empty(char* p) {
    *p = ',';
    return p + 1;
  }
  static char* Text(char* p, std::string_view text) {
    const std::size_t n = text.size() < kCellMax ? text.size() : kCellMax;
    std::memcpy(p, text.data(), n);
    p[n] = ',';
    return p + n + 1;
  }
  template <class Whole>
  static char* Integer(char* p, Whole value) {
    p = std::to_chars(p, p + kCellMax, value).ptr;
    *p = ',';
    return p + 1;
  }
  [[gnu::always_inline]] static char* Fixed(char* p, double value, int decimals) {
    p = Number(p, value, decimals);
    *p = ',';
    return p + 1;
  }
  // The number's text at p; where it ends. Inline in each cell, so that the
  // row keeps its place in a register throughout.
  [[gnu::always_inline]] static char* Number(char* p, double value, int decimals) {
    if (std::isnan(value)) {
      std::memcpy(p, "nan", 3);  // whatever its sign bit says
      return p + 3;
    }
    // The row's room holds FixedText's: kCellMax is more than kFixedTextRoom.
    char* end = FixedText(p, value, decimals);
    if (end == nullptr) [[unlikely]] {
      char* const cellEnd = p + kCellMax;
      std::to_chars_result r = std::to_chars(p, cellEnd, value, std::chars_format::fixed, decimals);
      // Only an absurdly large value is too long in fixed notation.
      if (r.ec != std::errc{}) r = std::to_chars(p, cellEnd, value, std::chars_format::scientific, decimals);
      end = r.ptr;
    }
    // Both conversions write a '-' exactly when the sign bit is set.
    if (std::signbit(value) && IsZero(p + 1, end)) {
      std::memmove(p, p + 1, static_cast<std::size_t>(end - p - 1));
      --end;
    }
    return end;
  }

  // A cell that mostly holds what it held a row before (the frame's length,
  // the weather, the thermals, the needle between its values): its text is
  // kept and copied again while the value stays the same, bit for bit.
  struct Kept {
    std::uint64_t bits = 0;
    std::size_t length = 0;  // 0: nothing kept
    char text[kFixedTextRoom];
  };
  static char* Copy(char* p, const Kept& kept) {
    std::memcpy(p, kept.text, sizeof kept.text);
    p += kept.length;
    *p = ',';
    return p + 1;
  }
  static char* Keep(Kept& kept, std::uint64_t bits, char* start, char* end) {
    const auto length = static_cast<std::size_t>(end - start);
    kept.bits = bits;
    kept.length = length <= sizeof kept.text ? length : 0;
    std::memcpy(kept.text, start, sizeof kept.text);
    *end = ',';
    return end + 1;
  }
  [[gnu::always_inline]] char* KeptFixed(char* p, std::size_t slot, double value, int decimals) {
    Kept& kept = kept_[slot];
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (kept.length != 0 && kept.bits == bits) return Copy(p, kept);
    return Keep(kept, bits, p, Number(p, value, decimals));
  }
  char* KeptInteger(char* p, std::size_t slot, int value) {
    Kept& kept = kept_[slot];
    const auto word = static_cast<std::uint64_t>(static_cast<std::uint32_t>(value));
    if (kept.length != 0 && kept.bits == word) return Copy(p, kept);
    return Keep(kept, word, p, std::to_chars(p, p + kCellMax, value).ptr);
  }

  enum KeptSlot : std::size_t {
    kFrameSeconds,
    kNeedle,
    kThermals,                 // x and y of each of the three
    kWeather = kThermals + 6,  // its seven whole numbers
    kWindFrom = kWeather + 7,
    kWindKnots,
    kKeptSlots
  };

  std::ostream& out_;
  std::vector<char> block_;
  char* p_;
  char* end_;
  Kept kept_[kKeptSlots];
  // What the row's tail is written from: an empty thermal slot keeps no
  // position.
  struct TailKey {
    std::array<std::uint64_t, 6> thermals{};
    std::array<bool, 3> active{};
    std::array<int, 7> weather{};
    std::uint64_t windFrom = 0, windKnots = 0;
    bool operator==(const TailKey&) const = default;
  };
  static TailKey TailKeyOf(const FrameSample& s) {
    TailKey key;
    for (std::size_t i = 0; i < 3; ++i) {
      const ThermalSample& thermal = s.thermals[i];
      key.active[i] = thermal.active;
      if (!thermal.active) continue;
      key.thermals[2 * i] = std::bit_cast<std::uint64_t>(thermal.x);
      key.thermals[2 * i + 1] = std::bit_cast<std::uint64_t>(thermal.y);
    }
    const WeatherSample& w = s.weather;
    key.weather = {w.surfaceTemperature, w.dewPoint,  w.windDirection, w.windSpeed,
                   w.gustSpeed,          w.layerBase, w.layerHeight};
    key.windFrom = std::bit_cast<std::uint64_t>(s.windFromDegrees);
    key.windKnots = std::bit_cast<std::uint64_t>(s.windKnots);
    return key;
  }
  struct Tail {
    TailKey key;
    std::size_t length = 0;  // 0: nothing kept
    char text[256];
  };
  Tail tail_;
  std::array<FrameSample, kQueue> queue_;
  std::size_t queued_ = 0;
};

void TraceWriter::Block::Row(const FrameSample& s) {
  // Room for the longest row: every cell is capped at kCellMax characters.
  if (static_cast<std::size_t>(end_ - p_) < kRowMax) Pass();
  char* p = p_;
  p = Integer(p, s.frame);
  p = Fixed(p, s.simSeconds, 4);
  p = KeptFixed(p, kFrameSeconds, s.frameSeconds, 6);
  p = Text(p, PhaseName(s.phase));

  const AircraftSample& u = s.user;
  p = Fixed(p, u.position.x, 4);
  p = Fixed(p, u.position.y, 4);
  p = Fixed(p, u.position.altitude, 2);
  p = Fixed(p, u.heightAboveGroundFeet, 2);
  p = Fixed(p, u.headingRadians * kDegreesPerRadian, 2);
  p = Fixed(p, u.pitchRadians * kDegreesPerRadian, 2);
  p = Fixed(p, u.bankRadians * kDegreesPerRadian, 2);
  p = Fixed(p, u.speedKnots, 2);
  p = Fixed(p, u.groundSpeedKnots, 2);
  p = Fixed(p, u.verticalSpeedFpm, 1);

  const AircraftSample& t = s.tug;
  p = Integer(p, t.present ? 1 : 0);
  if (t.present) {
    p = Fixed(p, t.position.x, 4);
    p = Fixed(p, t.position.y, 4);
    p = Fixed(p, t.position.altitude, 2);
    p = Fixed(p, t.headingRadians * kDegreesPerRadian, 2);
    p = Fixed(p, t.speedKnots, 2);
  } else {
    std::memcpy(p, ",,,,,", 5);
    p += 5;
  }

  p = s.hasNeedle ? KeptFixed(p, kNeedle, s.needle, 1) : Empty(p);

  // The row's tail (the thermals, the weather, the air) mostly holds for
  // thousands of frames: while every value in it is the same, bit for bit,
  // its text is copied whole.
  const TailKey key = TailKeyOf(s);
  if (tail_.length != 0 && tail_.key == key) {
    std::memcpy(p, tail_.text, tail_.length);
    p += tail_.length;
  } else {
    char* const start = p;
    std::size_t slot = kThermals;
    for (const ThermalSample& thermal : s.thermals) {
      if (thermal.active) {
        p = KeptFixed(p, slot, thermal.x, 4);
        p = KeptFixed(p, slot + 1, thermal.y, 4);
      } else {
        p = Empty(Empty(p));
      }
      slot += 2;
    }
    const WeatherSample& w = s.weather;
    const int whole[] = {w.surfaceTemperature, w.dewPoint,  w.windDirection, w.windSpeed,
                         w.gustSpeed,          w.layerBase, w.layerHeight};
    for (std::size_t i = 0; i < std::size(whole); ++i) p = KeptInteger(p, kWeather + i, whole[i]);
    p = KeptFixed(p, kWindFrom, s.windFromDegrees, 2);
    p = KeptFixed(p, kWindKnots, s.windKnots, 2);
    const auto length = static_cast<std::size_t>(p - start);
    tail_.key = key;
    tail_.length = length <= sizeof tail_.text ? length : 0;
    if (tail_.length != 0) std::memcpy(tail_.text, start, length);
  }
  p[-1] = '\n';
  p_ = p;
}

TraceWriter::TraceWriter(std::ostream& out) : block_(std::make_unique<Block>(out)) {
  out.write(kHeader.data(), static_cast<std::streamsize>(kHeader.size()));
}

// The last rows usually still sit in the block at this point, so the stream must outlive the
// writer.
TraceWriter::~TraceWriter() { Flush(); }

void TraceWriter::Add(const FrameSample& sample) { block_->Add(sample); }

void TraceWriter::Flush() { block_->Flush(); }

void WriteTrace(const FlightRecord& record, std::ostream& out) {
  TraceWriter writer(out);
  for (const FrameSample& sample : record.samples) writer.Add(sample);
}

}  // namespace simhost::record
