/*
 * Gives the class registry one factory for each avatar class name, each returning null when memory
 * runs out.
 */
#include <new>

#include "game/avatars/app_avatar.h"
#include "krf/core/krf_class_registry.h"

namespace {

template <class T>
CKRFObject* make() {
  return new (std::nothrow) T();
}

// The null is cast to pick the constructor that resets the avatar; the default one does not reset
// it.
CKRFObject* makeAvatar() { return new (std::nothrow) CAppAvatar(static_cast<CKRFObject*>(nullptr)); }

const KRFClassRecord kAvatarClasses[] = {
    {"objava", &makeAvatar},
    {"gavatar", &make<CAppGadgetAvatar>},
};

}  // namespace

KRStatus AppRegisterAvatarClasses(KRFClassRegistry& registry) {
  for (const KRFClassRecord& c : kAvatarClasses)
    if (!registry.add(c)) return kKRErrNoMemory;
  return 0;
}
