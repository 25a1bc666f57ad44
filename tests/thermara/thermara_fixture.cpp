/*
 * Drives the plug-in through a host owned by the test: loading starts the host and sets its
 * default ground, then the helpers write settings, create the instance, report areas and step
 * frames. Results are read back from the host's ledger and world. Settings must be written before
 * the instance starts if it is to read them.
 */
#include "tests/thermara/thermara_fixture.h"

#include <memory>

#include "tests/support/fixed_calendar.h"

namespace thermara_test {

Thermara::Thermara() {
  testing_support::WriteFile("data/.keep", "");
  LoadIntoNewHost();
}

// The ground is reset before SetPositionValue hands it to the new host, so an elevation set
// earlier does not carry over.
void Thermara::LoadIntoNewHost() {
  plugin_ = &Load("thermara");
  host_->Start();
  ground_ = host::world::Tile{};
  SetPositionValue(40000.0f);
  instance_ = nullptr;
}

// Breaches are checked while the old host and its ledger still exist.
void Thermara::Reload() {
  host_->Unload();
  ExpectNoBreaches();
  host_ = nullptr;  // one host at a time
  host_ = std::make_unique<host::Host>(scratch_.Path().string());
  LoadIntoNewHost();
}

// The calendar stays fixed until Reload returns, covering both load and start.
void Thermara::ReloadSeeded(std::int64_t seconds) {
  const testing_support::FixedCalendar calendar(seconds);
  Reload();
}

void Thermara::WriteSettings(const std::string& text) { testing_support::WriteFile("modules/pc/Thermara.txt", text); }

host::Instance* Thermara::StartInstance() {
  instance_ = host_->CreateInstance(frame::tag::subs, frame::tag::thra);
  return instance_;
}

void Thermara::SetPositionValue(float value) {
  ground_.positionValue = value;
  host_->world.terrain.SetDefaultTile(ground_);
}

void Thermara::SetGroundElevation(double feet) {
  ground_.elevationFeet = feet;
  host_->world.terrain.SetDefaultTile(ground_);
}

int Thermara::Area(double ax, double ay, double bx, double by, int code) {
  const frame::Position a{ax, ay, 0.0}, b{bx, by, 0.0};
  return host_->Call(*plugin_, plugin_->callbacks.onAreaEvent, &a, &b, code);
}

// The frame may change the user's altitude, so the position is written again afterwards.
void Thermara::PutUser(double x, double y, double altitude) {
  User() = frame::Position{x, y, altitude};
  Frame();
  User() = frame::Position{x, y, altitude};
}

// The ledger keeps earlier messages; only those past the old count belong to this frame.
std::vector<std::string> Thermara::Frame(double seconds) {
  const std::size_t before = host_->ledger.messages.size();
  host_->Step(seconds);
  std::vector<std::string> texts;
  for (std::size_t i = before; i < host_->ledger.messages.size(); ++i) texts.push_back(host_->ledger.messages[i].text);
  return texts;
}

double Thermara::ClimbOfFrame(double seconds) {
  const double before = User().altitude;
  Frame(seconds);
  return User().altitude - before;
}

std::vector<const host::world::WorldObject*> Thermara::CreatedObjects() const {
  std::vector<const host::world::WorldObject*> markers;
  for (const auto& [id, object] : host_->world.objects.All()) {
    if (!object->isUser) markers.push_back(object);
  }
  return markers;
}

}  // namespace thermara_test
