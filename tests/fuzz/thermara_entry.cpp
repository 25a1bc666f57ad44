#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "frame/tags.h"
#include "host/host.h"
#include "tests/fuzz/entries.h"

namespace fuzz_entry {
namespace {

constexpr char kLibrary[] = GLIDING_PLUGIN_DIR "/thermara.so";

// A scratch host folder for every input, and the thermal library held open
// throughout. Each input gets a host of its own, so nothing the host keeps
// (its record of freed blocks, say) grows from one input to the next; the
// library stays mapped between hosts, because the fuzzer reads the coverage
// counters in it after every input and a library unloaded by then would take
// them along.
class ThermaraFolder {
 public:
  ThermaraFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gliding-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "data");
    std::filesystem::create_directories(folder_ / "modules" / "pc");
    pinned_ = dlopen(kLibrary, RTLD_NOW);
    if (pinned_ == nullptr) throw std::runtime_error(dlerror());
  }
  ~ThermaraFolder() {
    dlclose(pinned_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ThermaraFolder(const ThermaraFolder&) = delete;
  ThermaraFolder& operator=(const ThermaraFolder&) = delete;

  std::string Run(std::string_view settings) {
    if (SpendsItsTimeOnMarkers(settings)) return {};
    std::ofstream(folder_ / "modules" / "pc" / "Thermara.txt", std::ios::binary)
        .write(settings.data(), std::streamsize(settings.size()));

    host::Host host(folder_.string());
    std::string error;
    host::Plugin* plugin = host.Load(kLibrary, &error);
    if (plugin == nullptr) return error;
    host.Start();
    host::Instance* instance = host.CreateInstance(frame::tag::subs, frame::tag::thra);
    if (instance == nullptr) return "no instance";
    host.DestroyInstance(instance);

    std::string problem;
    if (const std::size_t blocks = host.memory.OutstandingFor(plugin->referenceNumber); blocks != 0)
      problem += std::to_string(blocks) + " block(s) of host memory left after the instance ended\n";
    if (const std::size_t objects = host.world.objects.CreatedBy(plugin->referenceNumber); objects != 0)
      problem += std::to_string(objects) + " world object(s) left after the instance ended\n";
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "data"))
      problem += "marker definition left behind: " + entry.path().filename().string() + "\n";
    host.Unload();
    for (const std::string& breach : host.ledger.breaches) problem += "breach: " + breach + "\n";
    return problem;
  }

 private:
  // Each name makes three markers, and each marker a definition file written,
  // read and deleted: a count in the thousands spends seconds on the disk and
  // reaches no reader code a small one does not. The count is read as the
  // plug-in reads it, by the host's stream reader; counts whose name table
  // the host refuses still run, as they end quickly.
  static bool SpendsItsTimeOnMarkers(std::string_view settings) {
    constexpr std::int32_t kMaxNames = 16;
    host::files::StreamTable streams;
    frame::StreamRecord stream{};
    streams.OpenText(&stream, std::string(settings));
    double real = 0.0;
    float single = 0.0f;
    std::int32_t integer = 0, count = 0;
    streams.ReadDouble(&stream, &real);
    streams.ReadDouble(&stream, &real);
    streams.ReadInt(&stream, &integer);
    streams.ReadFloat(&stream, &single);
    streams.ReadInt(&stream, &count);
    return count > kMaxNames && std::int64_t(count) * std::int64_t(sizeof(char*)) <= host::Memory::kMaxBlockBytes;
  }

  std::filesystem::path folder_;
  void* pinned_ = nullptr;
};

}  // namespace

std::string ThermaraSettings(std::string_view input) {
  static ThermaraFolder folder;
  return folder.Run(input);
}

}  // namespace fuzz_entry
