#include "tools/simhost/record/igc_log.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace simhost::record {
namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr long kSecondsPerDay = 86400;

// `digits` decimal digits of `value`, zeros in front.
void Digits(long value, int digits, char* out) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Degrees, then minutes to the thousandth; the hemisphere letter last.
void Angle(double degrees, int degreeDigits, char positive, char negative, double limit, char* out) {
  double magnitude = std::fabs(degrees);
  if (!(magnitude <= limit)) magnitude = limit;  // NaN too: a fix is never malformed
  const long thousandths = std::lround(magnitude * 60000.0);
  Digits(thousandths / 60000, degreeDigits, out);
  Digits(thousandths % 60000, 5, out + degreeDigits);
  out[degreeDigits + 5] = degrees < 0.0 && thousandths != 0 ? negative : positive;
}

bool Reserved(unsigned char c) {
  return c < 0x20 || c > 0x7e || c == '$' || c == '*' || c == '!' || c == '\\' || c == '^' || c == '~';
}

void Line(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.write("\r\n", 2);
}

}  // namespace

void IgcLatitude(double degrees, char* out) { Angle(degrees, 2, 'N', 'S', 90.0, out); }

void IgcLongitude(double degrees, char* out) { Angle(degrees, 3, 'E', 'W', 180.0, out); }

void IgcAltitude(double metres, char* out) {
  double rounded = std::isnan(metres) ? 0.0 : std::round(metres);
  if (rounded < 0.0) {
    out[0] = '-';
    Digits(static_cast<long>(rounded < -9999.0 ? 9999.0 : -rounded), 4, out + 1);
  } else {
    Digits(static_cast<long>(rounded > 99999.0 ? 99999.0 : rounded), 5, out);
  }
}

std::string IgcText(std::string_view text) {
  std::string clean;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xc0) == 0x80) continue;  // the rest of a UTF-8 character
    clean += Reserved(byte) ? '?' : c;
  }
  return clean;
}

IgcWriter::IgcWriter(std::ostream& out, IgcHeader header, GlobeAnchor anchor)
    : out_(out),
      header_(std::move(header)),
      anchor_(anchor),
      arcSecondsPerLongitudeSecond_(std::cos(anchor.latitude * kRadiansPerDegree)) {}

void IgcWriter::WriteHeader(const FrameSample& first) {
  // The clock the plug-ins set is the log's UTC; it runs with simulated time.
  timeOfDayAtStart_ = std::lround(first.clock.secondsOfDay - first.simSeconds);
  char date[32];
  std::snprintf(date, sizeof date, "HFDTEDATE:%02d%02d%02d,01", first.clock.day % 100, first.clock.month % 100,
                first.clock.year % 100);
  const std::string version = IgcText(header_.version);
  Line(out_, "AXSH001");
  Line(out_, date);
  Line(out_, "HFFXA035");
  Line(out_, "HFPLTPILOTINCHARGE:simhost pilot");
  Line(out_, "HFCM2CREW2:NIL");
  Line(out_, "HFGTYGLIDERTYPE:" + IgcText(header_.gliderType));
  Line(out_, "HFGIDGLIDERID:SIMHOST");
  Line(out_, "HFDTMGPSDATUM:WGS-1984");
  Line(out_, "HFRFWFIRMWAREVERSION:" + version);
  Line(out_, "HFRHWHARDWAREVERSION:" + version);
  Line(out_, "HFFTYFRTYPE:simhost reference host," + version);
  Line(out_, "HFGPSRECEIVER:none,simulated");
  Line(out_, "HFPRSPRESSALTSENSOR:none,simulated");
  Line(out_, "HFALGALTGPS:GEO");
  Line(out_, "HFALPALTPRESSURE:ISA");
  // A comment record of the recorder's maker: readers skip it.
  if (!header_.runId.empty()) Line(out_, "LXSHRUNID:" + IgcText(header_.runId));
}

void IgcWriter::WriteFix(long second, const FrameSample& s) {
  char b[37];
  b[0] = 'B';
  long time = (timeOfDayAtStart_ + second) % kSecondsPerDay;
  if (time < 0) time += kSecondsPerDay;
  Digits(time / 3600, 2, b + 1);
  Digits(time / 60 % 60, 2, b + 3);
  Digits(time % 60, 2, b + 5);
  const double latitude = anchor_.latitude + s.user.position.x / 3600.0;
  double longitude = anchor_.longitude + s.user.position.y / 3600.0 / arcSecondsPerLongitudeSecond_;
  longitude = std::remainder(longitude, 360.0);  // -180 to 180
  IgcLatitude(latitude, b + 7);
  IgcLongitude(longitude, b + 15);
  b[24] = 'A';
  const double metres = s.user.position.altitude * kMetresPerFoot;
  IgcAltitude(metres, b + 25);
  IgcAltitude(metres, b + 30);
  b[35] = '\r';
  b[36] = '\n';
  out_.write(b, sizeof b);
}

void IgcWriter::Add(const FrameSample& sample) {
  Finish(sample);
  if (!(sample.simSeconds < 1e9)) return;  // no fix for a clock that ran away
  const long reached = static_cast<long>(std::floor(sample.simSeconds));
  while (fixes_ < reached) WriteFix(++fixes_, sample);
}

void IgcWriter::Finish(const FrameSample& last) {
  if (started_) return;
  WriteHeader(last);
  started_ = true;
}

}  // namespace simhost::record
