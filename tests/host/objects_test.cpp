// The object table's indexes follow the objects: by name through renames,
// destroys and shared names, by owner through creates and destroys.
#include "host/world/objects.h"

#include <gtest/gtest.h>

#include <vector>

namespace host::world {
namespace {

std::uint32_t IdNamed(const Objects& objects, std::string_view name) {
  const WorldObject* found = objects.FindByName(name);
  return found != nullptr ? found->id : 0;
}

TEST(Objects, ByNameTheSmallestLivingIdFollowsRenamesAndDestroys) {
  Objects objects;
  WorldObject& a = objects.Create(7);
  WorldObject& b = objects.Create(7);
  WorldObject& c = objects.Create(8);
  const std::uint32_t ida = a.id, idb = b.id, idc = c.id;
  c.name = "GLD1";
  b.name = "GLD1";
  EXPECT_EQ(IdNamed(objects, "GLD1"), idb);
  a.name = "GLD1";
  EXPECT_EQ(IdNamed(objects, "GLD1"), ida);
  a.name = "other";  // renaming away uncovers the next
  EXPECT_EQ(IdNamed(objects, "GLD1"), idb);
  EXPECT_EQ(IdNamed(objects, "other"), ida);
  objects.Destroy(idb);
  EXPECT_EQ(IdNamed(objects, "GLD1"), idc);
  objects.Destroy(idc);
  EXPECT_EQ(objects.FindByName("GLD1"), nullptr);
  EXPECT_EQ(IdNamed(objects, "other"), ida);
  // Unnamed objects answer the empty name, the user's aircraft first.
  EXPECT_EQ(IdNamed(objects, ""), Objects::kUserId);
  objects.User().name = "me";
  EXPECT_EQ(IdNamed(objects, "me"), Objects::kUserId);
  EXPECT_EQ(objects.FindByName(""), nullptr);
  // A name set before any lookup, on a fresh object, is found too.
  WorldObject& d = objects.Create(8);
  d.name = "GLD1";
  EXPECT_EQ(IdNamed(objects, "GLD1"), d.id);
  EXPECT_EQ(d.name.str(), "GLD1");
}

TEST(Objects, CountsPerOwnerAndCreationOrderSurviveDestroys) {
  Objects objects;
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 6; ++i) ids.push_back(objects.Create(i % 2 == 0 ? 3 : 4).id);
  EXPECT_EQ(objects.CreatedBy(3), 3u);
  EXPECT_EQ(objects.CreatedBy(4), 3u);
  EXPECT_EQ(objects.CreatedBy(0), 0u);  // the user's aircraft is the host's own, not created
  objects.Destroy(ids[2]);
  objects.Destroy(ids[3]);
  objects.Destroy(ids[3]);  // twice is once
  objects.Destroy(Objects::kUserId);
  EXPECT_EQ(objects.CreatedBy(3), 2u);
  EXPECT_EQ(objects.CreatedBy(4), 2u);
  EXPECT_EQ(objects.CreatedCount(), 4u);
  const std::uint32_t later = objects.Create(3).id;
  std::vector<std::uint32_t> order;
  for (const auto& [id, object] : objects.All()) order.push_back(id);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{Objects::kUserId, ids[0], ids[1], ids[4], ids[5], later}));
  for (const auto& [id, object] : objects.All()) {
    const frame::ObjectHandle handle = objects.HandleOf(*object);
    EXPECT_EQ(objects.Find(&handle), object);
    if (object->record) {
      EXPECT_EQ(objects.FindByRecord(object->record), object);
    }
  }
  const frame::ObjectHandle gone = frame::ObjectHandle{{0x4f424a48, ids[2], ~ids[2]}};
  EXPECT_EQ(objects.Find(&gone), nullptr);
}

}  // namespace
}  // namespace host::world
