#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "frame/tags.h"
#include "host/host.h"
#include "tests/fuzz/entries.h"

namespace fuzz_entry {
namespace {

// One host in a scratch folder with the thermal library loaded, made on the
// first input and unloaded at exit: loading per input would spend the
// fuzzer's time in the dynamic loader rather than in the readers.
class ThermaraHost {
 public:
  ThermaraHost() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gliding-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    folder_ = pattern;
    std::filesystem::create_directories(folder_ / "data");
    std::filesystem::create_directories(folder_ / "modules" / "pc");
    host_ = std::make_unique<host::Host>(folder_.string());
    std::string error;
    plugin_ = host_->Load(GLIDING_PLUGIN_DIR "/thermara.so", &error);
    if (plugin_ == nullptr) throw std::runtime_error(error);
    host_->Start();
  }
  ~ThermaraHost() {
    host_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ThermaraHost(const ThermaraHost&) = delete;
  ThermaraHost& operator=(const ThermaraHost&) = delete;

  std::string Run(std::string_view settings) {
    std::ofstream(folder_ / "modules" / "pc" / "Thermara.txt", std::ios::binary)
        .write(settings.data(), std::streamsize(settings.size()));
    host::Instance* instance = host_->CreateInstance(frame::tag::subs, frame::tag::thra);
    if (instance == nullptr) return "no instance";
    host_->DestroyInstance(instance);

    std::string problem;
    for (const std::string& breach : host_->ledger.breaches) problem += "breach: " + breach + "\n";
    host_->ledger.breaches.clear();
    if (const std::size_t blocks = host_->memory.OutstandingFor(plugin_->referenceNumber); blocks != 0)
      problem += std::to_string(blocks) + " block(s) of host memory left after the instance ended\n";
    if (const std::size_t objects = host_->world.objects.CreatedBy(plugin_->referenceNumber); objects != 0)
      problem += std::to_string(objects) + " world object(s) left after the instance ended\n";
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "data"))
      problem += "marker definition left behind: " + entry.path().filename().string() + "\n";
    return problem;
  }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<host::Host> host_;
  host::Plugin* plugin_ = nullptr;
};

}  // namespace

std::string ThermaraSettings(std::string_view input) {
  static ThermaraHost host;
  return host.Run(input);
}

}  // namespace fuzz_entry
