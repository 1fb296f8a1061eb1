/*
 * Checks that each Windows-style user language id maps to one of the supported languages, with
 * 1033 as the fallback for the rest. It then checks that the default language follows the
 * installed backend, while an explicit set call overrides it.
 */
#include "platform/shell/kr_language.h"

#include <gtest/gtest.h>

#include "host/headless/headless_backend.h"

namespace {
// The sublanguage sits above ten primary bits: id(12, 1) is 12 + 1024 = 1036, and id(10, 3) is 10
// + 3072 = 3082.
uint16_t id(unsigned primary, unsigned sub) { return uint16_t(primary | (sub << 10)); }
}  // namespace

TEST(KRLanguage, FirstRunTable) {
  struct {
    uint16_t user;
    uint16_t want;
  } cases[] = {
      {id(10, 3), 1034}, {id(10, 1), 1034}, {id(10, 2), 2058}, {id(22, 1), 1046}, {id(22, 2), 2070},
      {id(19, 1), 1043}, {id(21, 1), 1033}, {id(9, 2), 2057},  {id(9, 1), 1033},  {id(6, 1), 1030},
      {id(7, 1), 1031},  {id(11, 1), 1035}, {id(12, 1), 1036}, {id(16, 1), 1040}, {id(17, 1), 1041},
      {id(18, 1), 1042}, {id(20, 1), 1044}, {id(25, 1), 1049}, {id(29, 1), 1053}, {id(3, 1), 1033},
      {id(30, 1), 1033}, {id(0x3FF, 0), 1033},
      // Chinese: traditional for Taiwan, Hong Kong and Macau, simplified else.
      {id(4, 1), 1028},  {id(4, 3), 1028},  {id(4, 5), 1028},  {id(4, 2), 2052},  {id(4, 4), 2052},
  };
  for (auto& c : cases) EXPECT_EQ(KRLanguageForUserLanguage(c.user), c.want) << c.user;
}

TEST(KRLanguage, DefaultComesFromTheUsersLanguage) {
  auto b = std::make_unique<host::HeadlessBackend>();
  b->setLanguageId(id(12, 1));
  host::setBackend(std::move(b));
  EXPECT_EQ(KRGetDefaultLanguage(), 1036);
  KRSetDefaultLanguage();
  EXPECT_EQ(KRGetLanguage(), 1036);
  KRSetLanguage(1031);
  EXPECT_EQ(KRGetLanguage(), 1031);
  KRSetWantedOrientation(2);
  EXPECT_EQ(KRGetWantedOrientation(), 2u);
}
