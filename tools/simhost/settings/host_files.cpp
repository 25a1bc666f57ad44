/*
 * Carries checked settings into the two plug-in files of a folder copy. WriteSettingsInto sees
 * which files have a setting meant for them, finds each with FileInHostFolder and passes it to
 * Rewrite, which reads the text, changes it in memory and writes it back whole.
 */
#include "tools/simhost/settings/host_files.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "host/files/input_file.h"
#include "tools/simhost/output/output_file.h"
#include "tools/simhost/settings/keys.h"
#include "tools/simhost/settings/thermal_file.h"
#include "tools/simhost/settings/weather_file.h"

namespace simhost::settings {
namespace {

namespace fs = std::filesystem;

// The parameters are unsigned char because std::tolower is undefined for a negative char, as bytes
// above 0x7f can be.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

fs::path FileInHostFolder(const fs::path& folder, std::string_view relative) {
  fs::path path = folder;
  for (const fs::path& part : fs::path(relative)) {
    std::error_code error;
    fs::path next = path / part;
    // The folder is listed only when the part is not there as written, so an exact spelling wins
    // over one that differs in case.
    if (!fs::exists(next, error) && fs::is_directory(path, error)) {
      for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
        if (SameIgnoringCase(entry.path().filename().string(), part.string())) next = entry.path();
      }
    }
    // With no match `next` is still the part as written, so the path returned may not exist;
    // Rewrite then makes the file there.
    path = next;
  }
  return path;
}

namespace {

// `missing`: the text of a file the copy lacks.
void Rewrite(const fs::path& file, std::string_view missing, const auto& change) {
  std::string text(missing);
  std::error_code error;
  if (fs::exists(file, error)) {
    const host::files::InputFile input = host::files::ReadInputFile(file);
    if (!input.text) throw output::OutputError(file.string() + ": " + input.problem);
    text = *input.text;
  } else {
    fs::create_directories(file.parent_path());
  }
  // The change is finished before the file is opened for writing, so if it throws, the file keeps
  // its old text.
  const std::string written = change(text);
  output::WriteOutputFile(file, [&](std::ostream& out) { out << written; });
}

}  // namespace

void WriteSettingsInto(const fs::path& copy, std::span<const scenario::Setting> settings) {
  bool thermal = false, weather = false;
  for (const scenario::Setting& setting : settings) {
    const Key* key = FindKey(setting.key);
    thermal = thermal || (key != nullptr && key->thermalItem != 0);
    weather = weather || (key != nullptr && !key->weatherPath.empty());
  }
  if (thermal) {
    Rewrite(FileInHostFolder(copy, kThermalFile), kShippedThermalText,
            [&](const std::string& text) { return WithThermalSettings(text, settings); });
  }
  if (weather) {
    // Each setting is applied to the text the one before it left, so settings build up in the
    // order given.
    Rewrite(FileInHostFolder(copy, kWeatherFile), "", [&](std::string text) {
      for (const scenario::Setting& setting : settings) {
        const Key* key = FindKey(setting.key);
        if (key != nullptr && !key->weatherPath.empty())
          text = WithWeatherSetting(text, key->weatherPath, setting.value);
      }
      return text;
    });
  }
}

}  // namespace simhost::settings
