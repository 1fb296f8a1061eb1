/*
 * Ties each class name to a function that builds an empty gadget, so the registry can make one
 * from its name alone.
 */
#include "game/gadgets/app_gadget_classes.h"

#include <new>

#include "game/gadgets/app_gadget_boardbutton.h"
#include "game/gadgets/app_gadget_marquee.h"
#include "game/gadgets/app_gadget_mybutton.h"
#include "krf/core/krf_class_registry.h"

namespace {

template <class T>
CKRFObject* make() {
  return new (std::nothrow) T();
}

const KRFClassRecord kGameGadgets[] = {
    {"gdtMrq", &make<CKRFGadgetMarquee>},
    {"gdtButt2", &make<CAppGadgetMyButton>},
    {"gdtButt3", &make<CAppGadgetBoardButton>},
};

}  // namespace

KRStatus AppRegisterGameGadgets(KRFClassRegistry& registry) {
  // The first record refused ends the loop; those added before it stay registered.
  for (const KRFClassRecord& c : kGameGadgets)
    if (!registry.add(c)) return kKRErrNoMemory;
  return 0;
}
