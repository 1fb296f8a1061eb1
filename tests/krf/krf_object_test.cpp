// The object tree and the class-factory registry.
#include <gtest/gtest.h>

#include "krf/core/krf_class_registry.h"
#include "krf/core/krf_object.h"

namespace {

TEST(CKRFObject, StartsUnset) {
  CKRFObject o;
  EXPECT_EQ(o.typeId(), 0xFFFF);
  EXPECT_EQ(o.parent(), nullptr);
  EXPECT_EQ(o.registeredObject(), nullptr);
  EXPECT_STREQ(o.name(), "");
}

TEST(CKRFObject, FindAncestorStartsAtTheParent) {
  // The chain runs from leaf through middle to root. Middle is registered as service, so a search
  // that stops at middle answers service, not middle itself.
  CKRFObject root, service, middle(&root), leaf(&middle);
  root.setType(1, &root);
  middle.setType(9, &service);  // registered as another object
  leaf.setType(9, &leaf);
  // Leaf has type 9 too, yet the answer is service, because the search skips the object it starts
  // from.
  EXPECT_EQ(leaf.findAncestor(9), &service);
  EXPECT_EQ(leaf.findAncestor(1), &root);
  EXPECT_EQ(middle.findAncestor(9), nullptr);  // never the object itself
  EXPECT_EQ(root.findAncestor(1), nullptr);
  EXPECT_EQ(leaf.findAncestor(42), nullptr);
  EXPECT_EQ(leaf.getParentObject(), &service);
  EXPECT_EQ(root.getParentObject(), nullptr);
}

TEST(CKRFObject, NameKeepsNineCharacters) {
  CKRFObject o;
  o.setName("frmgameLongName");
  EXPECT_STREQ(o.name(), "frmgameLo");
  o.setName(nullptr);
  EXPECT_STREQ(o.name(), "");
}

// makeA leaves the type at 0xFFFF and makeB sets 2, so the type of a created object tells which
// factory ran.
CKRFObject* makeA() { return new CKRFObject; }
CKRFObject* makeB() {
  auto* o = new CKRFObject;
  o->setType(2, o);
  return o;
}

TEST(KRFClassRegistry, FindsTheFirstOfNamesEqualInTenCharacters) {
  KRFClassRegistry r;
  EXPECT_EQ(r.create("anything"), nullptr);  // empty registry
  ASSERT_TRUE(r.add("gdtButtonXY", &makeA));
  ASSERT_TRUE(r.add("gdtButtonXZ", &makeB));
  ASSERT_TRUE(r.add("gdtLbl", &makeB));
  EXPECT_EQ(r.count(), 3u);
  // Names agree in their first ten characters: the first registered wins.
  EXPECT_EQ(r.find("gdtButtonXZ"), r.find("gdtButtonXY"));
  // The name is exactly the ten characters both buttons share. Type 0xFFFF shows that makeA, added
  // first, was chosen.
  CKRFObject* o = r.create("gdtButtonX");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->typeId(), 0xFFFF);
  // The caller owns what create returns and has to delete it.
  delete o;
  CKRFObject* l = r.create("gdtLbl");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->typeId(), 2);
  delete l;
  // Names shorter than ten characters must match in full: neither a prefix of gdtLbl nor a longer
  // name finds it.
  EXPECT_EQ(r.create("gdtLb"), nullptr);
  EXPECT_EQ(r.create("gdtLblX"), nullptr);
  EXPECT_EQ(r.create(nullptr), nullptr);
  r.clear();
  EXPECT_EQ(r.count(), 0u);
  EXPECT_EQ(r.create("gdtLbl"), nullptr);
  ASSERT_TRUE(r.add("again", &makeA));  // usable after clearing
  EXPECT_EQ(r.count(), 1u);
}

}  // namespace
