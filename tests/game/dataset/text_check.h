// Whether a player can read every text of a form as it is laid out: each
// text a gadget draws (a label's lines, a caption, a table's cells, the
// form's title) must fit its gadget, its column, its form and the screen;
// must not lie under a gadget drawn after it, the close button or a box
// that covers part of it; and must stand clear of its form's title tab.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "krf/forms/krf_form.h"
#include "krf/forms/krf_form_handler.h"
#include "krf/gadgets/krf_gadget.h"
#include "krf/gadgets/krf_gadget_button.h"
#include "krf/gadgets/krf_gadget_checkbox.h"
#include "krf/gadgets/krf_gadget_handler.h"
#include "krf/gadgets/krf_gadget_label.h"
#include "krf/gadgets/krf_gadget_spinner.h"
#include "krf/gadgets/krf_gadget_table.h"
#include "krf/graphics/krf_font_manager.h"

namespace texttest {

// A text on the screen: where it is drawn, what draws it, and the gadget
// (null for the form's title).
struct Text {
  KRRect rect;
  std::string what;
  const CKRFGadget* gadget = nullptr;
};

inline bool contains(const KRRect& outer, const KRRect& r) {
  return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
         r.y + r.height <= outer.y + outer.height;
}
inline bool overlaps(const KRRect& a, const KRRect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width && b.x < a.x + a.width &&
         a.y < b.y + b.height && b.y < a.y + a.height;
}
inline KRRect grown(const KRRect& r, int by) {
  return KRRect{int16_t(r.x - by), int16_t(r.y - by), int16_t(r.width + 2 * by), int16_t(r.height + 2 * by)};
}
inline std::string rectText(const KRRect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}
inline std::string narrow(const char16_t* t) {
  std::string s;
  for (; t && *t; ++t) s += *t < 128 ? char(*t) : '?';
  return s;
}

// The visible gadgets of a handler and its groups in the order they are drawn.
inline void drawnGadgets(const CKRFGadgetHandler* h, std::vector<CKRFGadget*>& out) {
  for (CKRFGadgetHandler::Node* n = h->first(); n; n = n->next) {
    if (n->removed || !n->gadget || !n->gadget->isVisible()) continue;
    out.push_back(n->gadget);
    if (auto* group = dynamic_cast<CKRFGadgetHandler*>(n->gadget)) drawnGadgets(group, out);
  }
}

inline uint16_t captionFont(const CKRFGadget* g) {
  if (auto* b = dynamic_cast<const CKRFGadgetButton*>(g)) return b->font();
  if (auto* s = dynamic_cast<const CKRFGadgetSpinner*>(g)) return s->font();
  if (auto* c = dynamic_cast<const CKRFGadgetCheckbox*>(g)) return c->font();
  return 0xFFFF;
}

// The texts of a form, with what cuts them inside their own gadget added to
// `faults`.
inline std::vector<Text> textsOf(CKRFForm& form, CKRFFontManager& fonts, std::vector<std::string>& faults) {
  std::vector<Text> texts;
  if (const char16_t* title = form.getTitle(); title && *title && form.titleRect.width > 0 && form.titleRect.height > 0) {
    const int width = fonts.getTextWidth(title, form.titleFont());
    if (width > form.titleRect.width)
      faults.push_back("the title \"" + narrow(title) + "\" is " + std::to_string(width) + " wide, its tab " +
                       std::to_string(form.titleRect.width));
    texts.push_back({form.titleRect, "the title \"" + narrow(title) + "\"", nullptr});
  }
  std::vector<CKRFGadget*> gadgets;
  if (form.gadgetHandler()) drawnGadgets(form.gadgetHandler(), gadgets);
  for (CKRFGadget* g : gadgets) {
    const KRRect r = g->absoluteRect();
    const std::string where = "gadget " + std::to_string(g->id());
    if (auto* table = dynamic_cast<CKRFGadgetTable*>(g)) {
      for (uint16_t row = table->topRow(); row < table->rowCount() && row - table->topRow() < table->visibleRows();
           ++row)
        for (uint16_t c = 0; c < table->columnCount(); ++c) {
          const char16_t* cell = table->getCellText(c, row);
          if (!cell || !*cell) continue;
          const int width = fonts.getTextWidth(cell, table->font());
          if (width > table->column(c)->width)
            faults.push_back(where + ": the cell \"" + narrow(cell) + "\" is " + std::to_string(width) +
                             " wide, its column " + std::to_string(table->column(c)->width));
        }
      if (table->rowCount() > 0) texts.push_back({r, where + " (a table)", g});
      continue;
    }
    const char16_t* text = g->getText();
    if (!text || !*text || r.width <= 0 || r.height <= 0) continue;
    const std::string what = where + " \"" + narrow(text) + "\"";
    // Where the characters stand: the lines (or the caption's one line)
    // aligned in the gadget as it draws them.
    int width = r.width, height = r.height, alignment = 1;
    if (auto* label = dynamic_cast<CKRFGadgetLabel*>(g)) {
      KRRect size{};
      fonts.measureTextBlock(text, label->wrapWidth(), label->font(), nullptr, nullptr, &size);
      if (size.height > r.height)
        faults.push_back(what + ": its lines need " + std::to_string(size.height) + " rows of pixels, it has " +
                         std::to_string(r.height));
      if (size.width > r.width)
        faults.push_back(what + ": its lines are " + std::to_string(size.width) + " wide, it is " +
                         std::to_string(r.width));
      width = size.width, height = size.height, alignment = int(label->alignment());
    } else if (const uint16_t font = captionFont(g); font != 0xFFFF) {
      width = fonts.getTextWidth(text, font);
      if (width > r.width)
        faults.push_back(what + ": its text is " + std::to_string(width) + " wide, the gadget " +
                         std::to_string(r.width));
      height = fonts.getLineHeight(font);
      // A check box's caption stands right of its box.
      if (dynamic_cast<const CKRFGadgetCheckbox*>(g)) alignment = 2;
    }
    width = std::min<int>(width, r.width), height = std::min<int>(height, r.height);
    const int x = alignment == 1 ? r.x + (r.width - width) / 2 : alignment == 2 ? r.x + r.width - width : r.x;
    texts.push_back({KRRect{int16_t(x), int16_t(r.y + (r.height - height) / 2), int16_t(width), int16_t(height)},
                     what, g});
  }
  return texts;
}

inline bool within(const CKRFGadget* g, const CKRFGadget* group) {
  for (const CKRFGadgetHandler* h = g ? g->parentHandler() : nullptr; h; h = h->parentHandler())
    if (h == group) return true;
  return false;
}

// What cuts or covers the texts of one form on a screen of `screen`.
inline std::vector<std::string> formFaults(CKRFForm& form, CKRFFontManager& fonts, const KRRect& screen,
                                           std::vector<Text>* textsOut = nullptr) {
  std::vector<std::string> faults;
  std::vector<Text> texts = textsOf(form, fonts, faults);
  std::vector<CKRFGadget*> gadgets;
  if (form.gadgetHandler()) drawnGadgets(form.gadgetHandler(), gadgets);
  for (const Text& t : texts) {
    if (!contains(screen, t.rect)) faults.push_back(t.what + " " + rectText(t.rect) + " is cut by the screen");
    if (t.gadget && !contains(form.contentRect, t.rect))
      faults.push_back(t.what + " " + rectText(t.rect) + " is cut by its form's content " +
                       rectText(form.contentRect));
    if (t.gadget && form.getTitle() && overlaps(grown(t.rect, 1), form.titleRect))
      faults.push_back(t.what + " " + rectText(t.rect) + " touches the title tab " + rectText(form.titleRect));
    // Gadgets drawn after this text's gadget lie over it.
    auto from = std::find(gadgets.begin(), gadgets.end(), t.gadget);
    for (auto it = from == gadgets.end() ? gadgets.begin() : from + 1; it != gadgets.end(); ++it) {
      CKRFGadget* over = *it;
      if (over == t.gadget || within(over, t.gadget) || within(t.gadget, over)) continue;
      const KRRect o = over->absoluteRect();
      if (overlaps(t.rect, o))
        faults.push_back(t.what + " " + rectText(t.rect) + " lies under gadget " + std::to_string(over->id()) +
                         " " + rectText(o));
    }
  }
  if (textsOut) *textsOut = std::move(texts);
  return faults;
}

// What cuts or covers the texts of the stack's forms: each form's own, a
// form above covering part of a text, and the close button over one.
inline std::vector<std::string> screenFaults(CKRFFormHandler& forms, CKRFFontManager& fonts, const KRRect& screen,
                                             const KRRect& closeButton = {}) {
  std::vector<std::string> faults;
  std::vector<CKRFForm*> stack;
  const uint32_t n = forms.formCount();
  for (CKRFForm* f = forms.getBottomForm(); f && stack.size() < n; f = forms.getFormAbove(f->id()))
    if (!f->isClosing()) stack.push_back(f);
  for (size_t i = 0; i < stack.size(); ++i) {
    std::vector<Text> texts;
    const std::string name = "form " + std::to_string(stack[i]->id());
    for (const std::string& f : formFaults(*stack[i], fonts, screen, &texts)) faults.push_back(name + ": " + f);
    for (const Text& t : texts) {
      bool hidden = false;
      for (size_t j = i + 1; j < stack.size() && !hidden; ++j) {
        const KRRect& above = stack[j]->frameRect;
        if (contains(above, t.rect)) hidden = true;
        else if (overlaps(above, t.rect))
          faults.push_back(name + ": " + t.what + " " + rectText(t.rect) + " is cut by form " +
                           std::to_string(stack[j]->id()) + " " + rectText(above));
      }
      if (!hidden && overlaps(closeButton, t.rect))
        faults.push_back(name + ": " + t.what + " " + rectText(t.rect) + " lies under the close button");
    }
  }
  return faults;
}

}  // namespace texttest
