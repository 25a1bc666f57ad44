/*
 * Turns a flight's frames into an IGC log, written line by line to a stream as the flight runs.
 * The first frame handed to Add or Finish brings out the header and any task, which fixes the UTC
 * time of day at simulated zero; the fixes' times are then counted from it. Add writes one fix for
 * each whole second the clock has reached. Positions go from the flat world to the globe through
 * the anchor, then into fixed-width fields that carry no NUL.
 */
#include "tools/simhost/record/igc_log.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace simhost::record {
namespace {

constexpr double kMetresPerFoot = 0.3048;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kMetresPerDegree = kGlobeRadiusMetres * kRadiansPerDegree;
constexpr long kSecondsPerDay = 86400;

// `digits` decimal digits of `value`, zeros in front.
void Digits(long value, int digits, char* out) {
  // Fills from the right, so digits that don't fit are lost at the front: 1234 in two digits gives
  // "34". The value must not be negative.
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Degrees, then minutes to the thousandth; the hemisphere letter last.
void Angle(double degrees, int degreeDigits, char positive, char negative, double limit, char* out) {
  double magnitude = std::fabs(degrees);
  if (!(magnitude <= limit)) magnitude = limit;  // NaN too: a fix is never malformed
  // Rounding comes before the split, so minutes that round up to 60 carry into the degrees:
  // 47.9999999 gives 2880000, written 48 and 00000.
  const long thousandths = std::lround(magnitude * 60000.0);
  Digits(thousandths / 60000, degreeDigits, out);
  Digits(thousandths % 60000, 5, out + degreeDigits);
  // A tiny negative angle that rounds to zero takes the positive letter.
  out[degreeDigits + 5] = degrees < 0.0 && thousandths != 0 ? negative : positive;
}

// Takes an unsigned byte, so that bytes from 0x80 up count as above 0x7e and not as negative.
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

// Fills five characters in either branch: -12.6 gives "-0013". A value such as -0.4 rounds to
// negative zero, which is not below 0.0, and gives "00000".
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
    // The lead byte of a longer UTF-8 character becomes the one '?' that stands for all of it.
    clean += Reserved(byte) ? '?' : c;
  }
  return clean;
}

// Without a set offset, the nearest whole hour by longitude: 11.4 degrees east gives 0.76, so 1.
double GlobeAnchor::UtcOffsetHours() const { return utcOffsetHours ? *utcOffsetHours : std::round(longitude / 15.0); }

GlobePoint OnGlobe(const GlobeAnchor& anchor, double x, double y) {
  constexpr double kDegreesPerArcSecond = kFeetPerArcSecond * kMetresPerFoot / kMetresPerDegree;
  const double latitude = anchor.latitude + x * kDegreesPerArcSecond;
  // The anchor's longitude belongs to y = 0. This moves it to meridianY, the line along which
  // longitude stays the same whatever x is.
  const double meridian =
      anchor.longitude + anchor.meridianY * kDegreesPerArcSecond / std::cos(anchor.latitude * kRadiansPerDegree);
  // Scaled by the point's own latitude: at 60 degrees the same distance spans twice the degrees it
  // does at the equator.
  const double east = (y - anchor.meridianY) * kDegreesPerArcSecond / std::cos(latitude * kRadiansPerDegree);
  return {latitude, std::remainder(meridian + east, 360.0)};  // -180 to 180
}

// The inverse of OnGlobe, with the same meridian and the same cosine of the point's latitude;
// change both together.
MapPoint OnFlatWorld(const GlobeAnchor& anchor, double latitude, double longitude, double altitude) {
  constexpr double kDegreesPerArcSecond = kFeetPerArcSecond * kMetresPerFoot / kMetresPerDegree;
  const double meridian =
      anchor.longitude + anchor.meridianY * kDegreesPerArcSecond / std::cos(anchor.latitude * kRadiansPerDegree);
  // Takes the short way round across the 180 degree line: from 179 to -179 is 2, not -358.
  const double east = std::remainder(longitude - meridian, 360.0);
  return {(latitude - anchor.latitude) / kDegreesPerArcSecond,
          anchor.meridianY + east * std::cos(latitude * kRadiansPerDegree) / kDegreesPerArcSecond, altitude};
}

// Counts days in years that begin in March, so a leap day falls at the year's end, and in eras of
// 400 years, or 146097 days. 28 February 2003 plus one is day 1095 of its era, which comes back as
// 1 March 2003.
CivilDate DaysAfter(CivilDate date, long days) {
  const int y0 = date.year - (date.month <= 2 ? 1 : 0);
  const long era = (y0 >= 0 ? y0 : y0 - 399) / 400;
  const long yoe = y0 - era * 400;
  const long doy = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long z = era * 146097 + doe + days;
  const long era2 = (z >= 0 ? z : z - 146096) / 146097;
  const long doe2 = z - era2 * 146097;
  const long yoe2 = (doe2 - doe2 / 1460 + doe2 / 36524 - doe2 / 146096) / 365;
  const long doy2 = doe2 - (365 * yoe2 + yoe2 / 4 - yoe2 / 100);
  const long mp = (5 * doy2 + 2) / 153;
  const int day = static_cast<int>(doy2 - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe2 + era2 * 400 + (month <= 2 ? 1 : 0)), month, day};
}

IgcWriter::IgcWriter(std::ostream& out, IgcHeader header, GlobeAnchor anchor)
    : out_(out), header_(std::move(header)), anchor_(anchor) {}

void IgcWriter::WriteHeader(const FrameSample& first) {
  // The clock the plug-ins set is local time; it runs with simulated time.
  // The log is in UTC, dated by the day its first fix falls on.
  const double offset = anchor_.UtcOffsetHours();
  const long utc = std::lround(first.clock.secondsOfDay - first.simSeconds - offset * 3600.0);
  // Rounds down where plain division would round towards zero: -3600 gives day -1 and 82800
  // seconds, 23:00 the day before.
  const long days = utc >= 0 ? utc / kSecondsPerDay : -((kSecondsPerDay - 1 - utc) / kSecondsPerDay);
  timeOfDayAtStart_ = utc - days * kSecondsPerDay;
  const CivilDate day = DaysAfter({first.clock.year, first.clock.month, first.clock.day}, days);
  char date[32];
  std::snprintf(date, sizeof date, "HFDTEDATE:%02d%02d%02d,01", day.day % 100, day.month % 100, day.year % 100);
  char zone[40];
  std::snprintf(zone, sizeof zone, "HFTZNTIMEZONE:%g", offset);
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
  Line(out_, zone);
  // A comment record of the recorder's maker: readers skip it.
  if (!header_.runId.empty()) Line(out_, "LXSHRUNID:" + IgcText(header_.runId));
  // Comes after timeOfDayAtStart_ is set, since the declaration's time is taken from it.
  if (header_.task) WriteTask(*header_.task, day.day, day.month, day.year, first);
}

void IgcWriter::WriteTask(const task::Task& task, int day, int month, int year, const FrameSample& first) {
  const auto point = [&](double x, double y, std::string_view text) {
    char c[18] = "C";
    const GlobePoint at = OnGlobe(anchor_, x, y);
    IgcLatitude(at.latitude, c + 1);
    IgcLongitude(at.longitude, c + 9);
    // The 18 characters fill the array with no NUL, so the length must be given.
    Line(out_, std::string(c, 18) + IgcText(text));
  };
  // Declared as the flight began, for the flight of that day.
  char declared[26] = "C";
  const long t = timeOfDayAtStart_;
  const long date = (day % 100) * 10000L + (month % 100) * 100L + year % 100;
  Digits(date, 6, declared + 1);
  // Packs hours, minutes and seconds into one number: 45296 seconds gives 123456.
  Digits(t / 3600 * 10000 + t / 60 % 60 * 100 + t % 60, 6, declared + 7);
  Digits(date, 6, declared + 13);
  Digits(1, 4, declared + 19);
  // Start and finish are not counted here, though their points follow.
  Digits(static_cast<long>(task.turnpoints.size() % 100), 2, declared + 23);
  Line(out_, std::string(declared, 25) + "simhost task");
  const MapPoint& home = first.user.position;
  point(home.x, home.y, "Takeoff");
  point(task.start.x, task.start.y, task.start.name);
  for (const task::TaskPoint& p : task.turnpoints) point(p.x, p.y, p.name);
  point(task.finish.x, task.finish.y, task.finish.name);
  // The header goes out with the first frame, before a landing place is known, so the takeoff
  // position stands in.
  point(home.x, home.y, "Landing");
}

void IgcWriter::WriteFix(long second, const FrameSample& s) {
  char b[37];
  b[0] = 'B';
  // Past midnight the time wraps and the header's date stays: 86390 plus 20 gives 00:00:10.
  long time = (timeOfDayAtStart_ + second) % kSecondsPerDay;
  if (time < 0) time += kSecondsPerDay;
  Digits(time / 3600, 2, b + 1);
  Digits(time / 60 % 60, 2, b + 3);
  Digits(time % 60, 2, b + 5);
  const GlobePoint at = OnGlobe(anchor_, s.user.position.x, s.user.position.y);
  IgcLatitude(at.latitude, b + 7);
  IgcLongitude(at.longitude, b + 15);
  b[24] = 'A';
  const double metres = s.user.position.altitude * kMetresPerFoot;
  IgcAltitude(metres, b + 25);
  // The same altitude fills both the pressure and the GNSS field.
  IgcAltitude(metres, b + 30);
  b[35] = '\r';
  b[36] = '\n';
  out_.write(b, sizeof b);
}

void IgcWriter::Add(const FrameSample& sample) {
  Finish(sample);
  if (!(sample.simSeconds < 1e9)) return;  // no fix for a clock that ran away
  // A frame that passes several seconds gives each its own fix at the same position: from 3 fixes,
  // a frame at 6.2 writes 4, 5 and 6.
  const long reached = static_cast<long>(std::floor(sample.simSeconds));
  while (fixes_ < reached) WriteFix(++fixes_, sample);
}

// Does nothing once the header is out; called without any Add before it, it still leaves a log
// with a header.
void IgcWriter::Finish(const FrameSample& last) {
  if (started_) return;
  WriteHeader(last);
  started_ = true;
}

}  // namespace simhost::record
