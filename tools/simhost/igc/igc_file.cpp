/*
 * Parses the text of an IGC flight log into an IgcFlight, line by line and in one pass.
 * Reader::Read cuts and checks each line, Take hands it on by its first letter, and the record
 * methods read fixed character positions through Number, Angle, Altitude, TimeOfDay and Date.
 * Order matters: a fix is timed against the one stored before it, and a task point needs its
 * declaration first. Malformed records that are read end the whole parse with an IgcError naming
 * the line, so no partial flight is returned.
 */
#include "tools/simhost/igc/igc_file.h"

#include <string>

#include "host/files/input_file.h"

namespace simhost::igc {
namespace {

constexpr long kSecondsPerDay = 86400;
// A time earlier than the fix before is the next day's only when the gap it
// leaves across midnight is shorter than this; otherwise time went back.
constexpr long kLongestGapSeconds = kSecondsPerDay / 2;

[[noreturn]] void Refuse(long line, const std::string& what) {
  throw IgcError("line " + std::to_string(line) + ": " + what);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `count` digits from `at`, or -1 when one of them is not a digit.
long Number(std::string_view text, std::size_t at, std::size_t count) {
  // Running past the end of the text also gives -1, so short input is reported like a bad digit;
  // callers must test for it before using the value.
  long value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || !IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// DDMMmmm then the hemisphere letter (latitude), DDDMMmmm then it (longitude).
double Angle(std::string_view text, std::size_t at, std::size_t degreeDigits, char positive, char negative,
             double limit, long line, const char* what) {
  // Minutes come as thousandths, and 60000 of them make a degree: "4730000N" is 47 + 30000 / 60000
  // = 47.5, and with S it is -47.5. The caller must have checked that the text reaches the
  // hemisphere letter.
  const long degrees = Number(text, at, degreeDigits);
  const long thousandths = Number(text, at + degreeDigits, 5);
  if (degrees < 0 || thousandths < 0) Refuse(line, std::string("the ") + what + " has a character that is no digit");
  if (thousandths >= 60000) Refuse(line, std::string("the ") + what + "'s minutes are 60 or more");
  const double value = static_cast<double>(degrees) + static_cast<double>(thousandths) / 60000.0;
  if (value > limit) Refuse(line, std::string("the ") + what + " is beyond " + std::to_string(int(limit)) + "°");
  const char hemisphere = text[at + degreeDigits + 5];
  if (hemisphere != positive && hemisphere != negative) {
    Refuse(line, std::string("the ") + what + " ends in neither " + positive + " nor " + negative);
  }
  return hemisphere == negative ? -value : value;
}

// Five characters: digits, or '-' and four digits.
int Altitude(std::string_view text, std::size_t at, long line, const char* what) {
  // The sign takes one of the five places: "00450" is 450 and "-0012" is -12. Number never sees
  // the sign, so a negative result from it still means a bad digit.
  const bool below = text[at] == '-';
  const long value = Number(text, at + (below ? 1 : 0), below ? 4 : 5);
  if (value < 0) Refuse(line, std::string("the ") + what + " altitude has a character that is no digit");
  return static_cast<int>(below ? -value : value);
}

// HHMMSS from `at`, seconds of the day.
long TimeOfDay(std::string_view text, std::size_t at, long line) {
  const long h = Number(text, at, 2), m = Number(text, at + 2, 2), s = Number(text, at + 4, 2);
  if (h < 0 || m < 0 || s < 0) Refuse(line, "the time has a character that is no digit");
  if (h > 23 || m > 59 || s > 59) Refuse(line, "the time is no time of day");
  return h * 3600 + m * 60 + s;
}

IgcDate Date(std::string_view text, std::size_t at, long line) {
  const long d = Number(text, at, 2), m = Number(text, at + 2, 2), y = Number(text, at + 4, 2);
  if (d < 0 || m < 0 || y < 0) Refuse(line, "the date is not DDMMYY");
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) Refuse(line, "the date is no day of the year");
  // Two-digit years split at 80: 79 becomes 2079 and 80 becomes 1980.
  return {static_cast<int>(y < 80 ? 2000 + y : 1900 + y), static_cast<int>(m), static_cast<int>(d)};
}

// An H record's value: after its colon, or after the three-letter code in
// the older form with no long name ("HFDTE210803").
std::string_view HeaderValue(std::string_view line) {
  const std::size_t colon = line.find(':');
  // substr throws when the line is shorter than 5, which Header rules out before calling. Text
  // after the value's date, as in "210803,01", does no harm because Date reads six characters.
  std::string_view value = colon != std::string_view::npos ? line.substr(colon + 1) : line.substr(5);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  return value;
}

// Good for one text: Read moves flight_ out at the end, and line_ and skipPoints_ are not set
// back, so ReadIgc makes a new Reader each time.
class Reader {
 public:
  IgcFlight Read(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string_view::npos) end = text.size();
      ++line_;
      // Measured before trailing carriage returns are stripped; the extra 2 leaves room for them.
      if (end - at > kLongestLine + 2) {
        Refuse(line_, "longer than " + std::to_string(kLongestLine) + " characters: this is no IGC file");
      }
      std::string_view record = text.substr(at, end - at);
      at = end + 1;
      while (!record.empty() && record.back() == '\r') record.remove_suffix(1);
      for (const char c : record) {
        // Compared as unsigned, so bytes from 0x80 up, such as accented letters in a pilot's name,
        // pass; as a signed char they would be negative and count as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
          Refuse(line_, "holds a control character (byte " + std::to_string(byte) + "): this is no IGC file");
        }
      }
      if (!record.empty()) Take(record);
    }
    if (flight_.fixes.empty()) throw IgcError("no fix (B record) in it");
    // A declaration with no task points is dropped, so a caller that finds one can rely on at
    // least one point.
    if (flight_.declaration && flight_.declaration->points.empty()) flight_.declaration.reset();
    return std::move(flight_);
  }

 private:
  void Take(std::string_view record) {
    switch (record.front()) {
      case 'A':
        if (line_ == 1) flight_.recorder = std::string(record.substr(1));
        break;
      case 'H':
        Header(record);
        break;
      case 'I':
        Extensions(record);
        break;
      case 'B':
        Fix(record);
        break;
      case 'C':
        Declaration(record);
        break;
      default:
        break;  // security (G), comments (L), events (E), satellites (F), K records, ...
    }
  }

  void Header(std::string_view record) {
    // Guards the substr calls here and in HeaderValue. A shorter H record is ignored, and a later
    // record with the same code replaces the earlier value.
    if (record.size() < 5) return;
    const std::string_view code = record.substr(2, 3);
    const std::string_view value = HeaderValue(record);
    if (code == "DTE") {
      flight_.date = Date(value, 0, line_);
    } else if (code == "PLT") {
      flight_.pilot = std::string(value);
    } else if (code == "GTY") {
      flight_.gliderType = std::string(value);
    } else if (code == "GID") {
      flight_.gliderId = std::string(value);
    } else if (code == "TZN" || code == "TZO") {
      // "-7", "+5.5", "10": hours; anything else is left unread.
      std::string hours(value);
      std::size_t used = 0;
      try {
        const double offset = std::stod(hours, &used);
        // The whole value must be used up: "5h" parses as 5 but stops after one character of two,
        // so it is left unread. What stod throws for no number or one out of range is a
        // logic_error.
        if (used == hours.size() && offset >= -14.0 && offset <= 14.0) flight_.utcOffsetHours = offset;
      } catch (const std::logic_error&) {
      }
    }
  }

  void Extensions(std::string_view record) {
    const long count = Number(record, 1, 2);
    // The negative test comes first because casting -1 to size_t would give a huge count. Two
    // extensions need 3 + 7 * 2 = 17 characters.
    if (count < 0 || record.size() < 3 + 7 * static_cast<std::size_t>(count)) {
      Refuse(line_, "an I record is its count (two digits) then that many of SSFFCCC");
    }
    flight_.extensions.clear();
    for (long i = 0; i < count; ++i) {
      const std::size_t at = 3 + 7 * static_cast<std::size_t>(i);
      const long first = Number(record, at, 2), last = Number(record, at + 2, 2);
      // Positions count from 1, so 36 is the first byte after the fixed part of a B record. A bad
      // digit gives -1 and fails here too.
      if (first < 36 || last < first) Refuse(line_, "an I record's bytes are not after a fix's 35 and in order");
      flight_.extensions.push_back(
          {static_cast<int>(first), static_cast<int>(last), std::string(record.substr(at + 4, 3))});
    }
  }

  void Fix(std::string_view record) {
    // The fixed positions below, up to the GNSS altitude in characters 30 to 34, are indexed
    // without further length checks.
    if (record.size() < 35)
      Refuse(line_, "a fix (B record) is 35 characters or more, this one " + std::to_string(record.size()));
    IgcFix fix;
    fix.line = line_;
    const long time = TimeOfDay(record, 1, line_);
    fix.latitude = Angle(record, 7, 2, 'N', 'S', 90.0, line_, "latitude");
    fix.longitude = Angle(record, 15, 3, 'E', 'W', 180.0, line_, "longitude");
    if (record[24] != 'A' && record[24] != 'V') Refuse(line_, "a fix's validity is neither A nor V");
    fix.valid = record[24] == 'A';
    fix.pressureMetres = Altitude(record, 25, line_, "pressure");
    fix.gnssMetres = Altitude(record, 30, line_, "GNSS");

    if (flight_.fixes.empty()) {
      fix.seconds = time;
    } else {
      const long before = flight_.fixes.back().seconds;
      const long beforeOfDay = before % kSecondsPerDay;
      // Stored seconds run on past midnight while the record has only the time of day. After
      // 23:59:50 (86390), a fix at 00:00:10 gives 10 - 86390 = -86380, plus 86400 is 20, so it is
      // stored as 86410. A step back of 10 seconds would become 86390, over the half-day limit,
      // and is refused.
      long elapsed = time - beforeOfDay;
      if (elapsed < 0 && elapsed + kSecondsPerDay < kLongestGapSeconds) elapsed += kSecondsPerDay;  // past midnight
      if (elapsed < 0) Refuse(line_, "the fix's time goes back from the fix before it");
      // The first fix of a second is kept and later ones are only counted, so stored times
      // strictly increase.
      if (elapsed == 0) {
        ++flight_.repeatedFixes;
        return;
      }
      fix.seconds = before + elapsed;
    }
    if (flight_.fixes.size() >= kMostFixes) {
      Refuse(line_, "more than " + std::to_string(kMostFixes) + " fixes: longer than any flight");
    }
    flight_.fixes.push_back(fix);
  }

  void Declaration(std::string_view record) {
    // A declaration's first record is dates and numbers: its eighth
    // character is part of a time, where a point's is its latitude's
    // hemisphere. A recorder that declared again is read for its first.
    if (record.size() > 8 && IsDigit(record[8])) {
      if (flight_.declaration) {
        skipPoints_ = true;
        return;
      }
      // The 24 digits are 6 + 6 + 6 + 4 + 2, which puts the turnpoint count at 23 and 24. It is
      // stored as declared and not compared with the points that follow.
      for (std::size_t i = 1; i <= 24; ++i) {
        if (i >= record.size() || !IsDigit(record[i])) {
          Refuse(line_, "a task's first C record is DDMMYYHHMMSSDDMMYYNNNNTT: dates, times, task number, turnpoints");
        }
      }
      IgcDeclaration d;
      d.line = line_;
      d.turnpoints = static_cast<int>(Number(record, 23, 2));
      flight_.declaration = d;
      return;
    }
    if (!flight_.declaration) Refuse(line_, "a task point before the task's declaration");
    if (skipPoints_) return;
    // The longitude's hemisphere letter is character 17, so 18 is the least that can be indexed; a
    // record of exactly 18 gives an empty name.
    if (record.size() < 18) Refuse(line_, "a task point (C record) is DDMMmmmN DDDMMmmmE and its name");
    if (flight_.declaration->points.size() >= kMostDeclaredPoints) {
      Refuse(line_, "more than " + std::to_string(kMostDeclaredPoints) + " task points");
    }
    IgcPoint point;
    point.latitude = Angle(record, 1, 2, 'N', 'S', 90.0, line_, "latitude");
    point.longitude = Angle(record, 9, 3, 'E', 'W', 180.0, line_, "longitude");
    point.name = std::string(record.substr(18));
    flight_.declaration->points.push_back(point);
  }

  IgcFlight flight_;
  // Counts blank lines too, so the number in a message matches the line in a text editor.
  long line_ = 0;
  bool skipPoints_ = false;  // of a second declaration
};

}  // namespace

IgcFlight ReadIgc(std::string_view text) { return Reader().Read(text); }

IgcFlight ReadIgcFile(const std::filesystem::path& path) {
  const host::files::InputFile file = host::files::ReadInputFile(path);
  if (!file.text) throw IgcError(path.string() + ": " + file.problem);
  try {
    return ReadIgc(*file.text);
  } catch (const IgcError& e) {
    throw IgcError(path.string() + ": " + e.what());
  }
}

}  // namespace simhost::igc
