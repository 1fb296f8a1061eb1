#include "krf/gadgets/krf_gadget_handler.h"

uint32_t CKRFGadgetHandler::readGadgetList(uint16_t, const uint8_t*, uint32_t, int16_t, uint16_t, uint8_t,
                                           KRStatus* status, int) {
  if (status) *status = 0;
  return 0;
}
