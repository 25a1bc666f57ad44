#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "frame/tags.h"
#include "host/host.h"
#include "tests/fuzz/entries.h"
#include "tests/fuzz/memory_folder.h"

namespace fuzz_entry {
namespace {

constexpr char kLibrary[] = GLIDING_PLUGIN_DIR "/thermara.so";

// Each input gets a host of its own, so nothing the host keeps (its record
// of freed blocks, say) grows from one input to the next, and a host folder of
// its own, held in memory: the settings file is put there and the markers'
// definition files are written, read and deleted there, so an input costs no
// disk access. The host's current folder is an empty scratch folder that
// stands in for the memory one. The thermal library stays mapped between
// hosts, because the fuzzer reads the coverage counters in it after every
// input and a library unloaded by then would take them along.
class ThermaraFolder {
 public:
  ThermaraFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gliding-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    folder_ = pattern;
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
    MemoryFolder files;
    files.MakeFolder("data");
    files.Put("modules/pc/Thermara.txt", settings);

    host::Host host(folder_.string());
    // Each name costs three markers, each a definition file written, read and
    // deleted, and a world object (some 70 us here): the plug-in does that
    // work for any count its tables fit, up to 699,050 names in a full host.
    // A host with 2 KiB blocks gives the name table to counts up to 256 and
    // the marker table to counts up to 21, so every count still meets each
    // of the plug-in's answers (both tables given, the marker table refused,
    // the name table refused) and no input takes more than some milliseconds.
    host.memory.LimitBlocks(kBlockLimit);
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
    for (const std::string& name : files.Names("data")) problem += "marker definition left behind: " + name + "\n";
    host.Unload();
    for (const std::string& breach : host.ledger.breaches) problem += "breach: " + breach + "\n";
    return problem;
  }

 private:
  static constexpr int kBlockLimit = 2 << 10;

  std::filesystem::path folder_;
  void* pinned_ = nullptr;
};

}  // namespace

std::string ThermaraSettings(std::string_view input) {
  static ThermaraFolder folder;
  return folder.Run(input);
}

}  // namespace fuzz_entry
