// The world's objects: the user's aircraft and the objects plug-ins create.
// Each is named to plug-ins by a 12-byte handle; a created object also has a
// host-owned record whose first word is the plug-in's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "frame/records.h"

namespace host::world {

struct WorldObject {
  std::uint32_t id = 0;
  int owner = 0;  // reference number of the plug-in that created it; 0 for the host's own
  bool isUser = false;
  std::string title;
  std::string name;  // HostSetObjectName; found by HostGetDistanceToNamedObject
  std::string labelA, labelB;
  std::string model;       // model name from the object's definition file
  std::string sourceFile;  // the file it was created from
  frame::Position position{};
  frame::Orientation orientation{};
  double speedKnots = 0.0;
  double size = 0.0;            // HostGetObjectSize
  double restHeightFeet = 0.0;  // height of the reference point above the ground when resting on it
  int option = 0;
  bool active = false;
  std::unique_ptr<frame::ObjectRecord> record;  // null for the user's aircraft
};

class Objects {
 public:
  Objects();

  WorldObject& User() { return *objects_.at(kUserId); }
  const WorldObject& User() const { return *objects_.at(kUserId); }

  // A new object with a fresh id and record; its handle is in the record.
  WorldObject& Create(int owner);
  // Removes the object; the user's aircraft stays.
  void Destroy(std::uint32_t id);

  frame::ObjectHandle HandleOf(const WorldObject& object) const;
  // Null for a handle that names no living object.
  WorldObject* Find(const frame::ObjectHandle* handle);
  WorldObject* FindByRecord(const frame::ObjectRecord* record);
  WorldObject* FindById(std::uint32_t id);
  // The living object of that name with the smallest id.
  const WorldObject* FindByName(std::string_view name) const;
  WorldObject* FindByName(std::string_view name) {
    return const_cast<WorldObject*>(static_cast<const Objects&>(*this).FindByName(name));
  }

  // Objects other than the user's aircraft.
  std::size_t CreatedCount() const { return objects_.size() - 1; }
  std::size_t CreatedBy(int owner) const;

  // In ascending id order: creation order.
  std::map<std::uint32_t, std::unique_ptr<WorldObject>>& All() { return objects_; }
  const std::map<std::uint32_t, std::unique_ptr<WorldObject>>& All() const { return objects_; }

  static constexpr std::uint32_t kUserId = 1;

 private:
  std::map<std::uint32_t, std::unique_ptr<WorldObject>> objects_;
  std::map<const frame::ObjectRecord*, std::uint32_t> byRecord_;
  std::uint32_t nextId_ = kUserId + 1;
};

}  // namespace host::world
