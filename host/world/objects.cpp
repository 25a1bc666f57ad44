#include "host/world/objects.h"

namespace host::world {
namespace {

// A handle carries the id twice (once inverted) behind a marker, so that a
// stale or forged handle is told from a living one.
constexpr std::uint32_t kHandleMarker = 0x4f424a48;  // "OBJH"

}  // namespace

Objects::Objects() {
  auto user = std::make_unique<WorldObject>();
  user->id = kUserId;
  user->isUser = true;
  user->active = true;
  objects_[kUserId] = std::move(user);
}

WorldObject& Objects::Create(int owner) {
  auto object = std::make_unique<WorldObject>();
  object->id = nextId_++;
  object->owner = owner;
  object->record = std::make_unique<frame::ObjectRecord>();
  object->record->handle = HandleOf(*object);
  byRecord_[object->record.get()] = object->id;
  WorldObject& created = *object;
  objects_[object->id] = std::move(object);
  return created;
}

void Objects::Destroy(std::uint32_t id) {
  if (id == kUserId) return;
  auto it = objects_.find(id);
  if (it == objects_.end()) return;
  byRecord_.erase(it->second->record.get());
  objects_.erase(it);
}

frame::ObjectHandle Objects::HandleOf(const WorldObject& object) const {
  return frame::ObjectHandle{{kHandleMarker, object.id, ~object.id}};
}

WorldObject* Objects::Find(const frame::ObjectHandle* handle) {
  if (handle == nullptr || handle->words[0] != kHandleMarker || handle->words[2] != ~handle->words[1]) return nullptr;
  return FindById(handle->words[1]);
}

WorldObject* Objects::FindByRecord(const frame::ObjectRecord* record) {
  auto it = byRecord_.find(record);
  return it == byRecord_.end() ? nullptr : FindById(it->second);
}

WorldObject* Objects::FindById(std::uint32_t id) {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second.get();
}

const WorldObject* Objects::FindByName(std::string_view name) const {
  for (const auto& [id, object] : objects_) {
    if (object->name == name) return object.get();
  }
  return nullptr;
}

std::size_t Objects::CreatedBy(int owner) const {
  std::size_t count = 0;
  for (const auto& [id, object] : objects_) count += !object->isUser && object->owner == owner;
  return count;
}

}  // namespace host::world
