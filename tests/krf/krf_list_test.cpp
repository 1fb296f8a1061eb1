// The framework's linked list: the sentinel made on first use, appending
// before it, walking, indexing and clearing, and values left to their
// owner.
#include <gtest/gtest.h>

#include <vector>

#include "krf/core/krf_list.h"

namespace {

std::vector<int> walk(KRFList& list) {
  std::vector<int> values;
  for (KRFListNode* n = list.begin(); n && n != list.end(); n = n->next) values.push_back(*static_cast<int*>(n->value));
  return values;
}

TEST(KRFList, BeginMakesTheSentinelOfAnEmptyList) {
  KRFList list;
  EXPECT_EQ(list.end(), nullptr);
  EXPECT_EQ(list.count(), 0u);
  KRFListNode* first = list.begin();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, list.end());
  EXPECT_EQ(list.begin(), first);  // made once
  EXPECT_EQ(list.nodeAt(0), nullptr);
  EXPECT_EQ(list.valueAt(0), nullptr);
}

TEST(KRFList, PushBackLinksBeforeTheSentinelInOrder) {
  int values[4] = {10, 20, 30, 40};
  KRFList list;
  for (int& v : values) ASSERT_NE(list.pushBack(&v), nullptr);
  EXPECT_EQ(list.count(), 4u);
  EXPECT_EQ(walk(list), (std::vector<int>{10, 20, 30, 40}));
  // The links run both ways and end at the sentinel.
  KRFListNode* end = list.end();
  EXPECT_EQ(end->next, nullptr);
  EXPECT_EQ(end->previous->value, &values[3]);
  EXPECT_EQ(list.begin()->previous, nullptr);
  int back = 0;
  for (KRFListNode* n = end->previous; n; n = n->previous) ++back;
  EXPECT_EQ(back, 4);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(list.valueAt(i), &values[i]) << i;
  EXPECT_EQ(list.nodeAt(4), nullptr);
}

TEST(KRFList, ClearFreesTheNodesButNotTheValues) {
  auto* owned = new int(7);
  KRFList list;
  list.pushBack(owned);
  list.pushBack(nullptr);
  list.clear();
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.end(), nullptr);
  EXPECT_EQ(*owned, 7);  // still the caller's
  // Usable again after clearing.
  list.pushBack(owned);
  EXPECT_EQ(walk(list), std::vector<int>{7});
  delete owned;
}

}  // namespace
