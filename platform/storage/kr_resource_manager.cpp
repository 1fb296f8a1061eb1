// The resource manager: the source list searched newest first, the id
// remapping and graphics-mode lists, and the texts.
#include <algorithm>
#include <list>
#include <new>
#include <vector>

#include "platform/storage/kr_database.h"
#include "platform/shell/kr_language.h"
#include "platform/storage/kr_resource.h"
#include "platform/storage/kr_resource_source.h"
#include "platform/sound/kr_sound.h"

namespace {
// A remapping that already passed the mode and language test, which is why neither is stored. When
// two share type and id, the one earlier in the vector wins.
struct Remapping {
  uint32_t type;
  uint16_t id;
  uint16_t newId;
};

// Kept apart from the manager's mode_: CKRResourceManager::clear resets that one but leaves this
// value alone.
int16_t gGraphicsMode = 0;
}  // namespace

struct CKRResourceManager::Impl {
  std::list<CKRResourceSource*> sources;  // front: the newest
  std::vector<uint16_t> modes;
  std::vector<Remapping> remappings;

  // Appends the source's remappings that apply to the mode and language,
  // then rechooses its string set.
  KRStatus loadRemapList(CKRResourceSource* s, int16_t mode, uint16_t language) {
    KRStatus result = kKROk;
    KRResource* r = s->getResource(krres::kTypeRemapList, krres::kRemapListId);
    if (r) {
      std::vector<KRRemapEntry> entries;
      result = KRParseRemapList(r->data, r->size, entries);
      KRFreeResource(r);
      // After a failed parse the entries are empty, so a damaged list adds nothing, yet its error
      // is still returned.
      for (const KRRemapEntry& e : entries) {
        if ((e.mode == 0 || e.mode == uint16_t(mode)) && (e.language == 0 || e.language == language))
          remappings.push_back({e.type, e.id, e.newId});
      }
    }
    // A damaged string-set header leaves the source without a set; it does
    // not count against the source's lists.
    s->initStrings(language, mode);
    return result;
  }

  KRStatus loadGraphicsModeList(CKRResourceSource* s) {
    KRResource* r = s->getResource(krres::kTypeGraphicsModeList, krres::kGraphicsModeListId);
    if (!r) return kKROk;
    std::vector<uint16_t> list;
    KRStatus st = KRParseGraphicsModeList(r->data, r->size, list);
    KRFreeResource(r);
    for (uint16_t m : list) {
      // Sources may offer the same mode; it is listed once.
      if (std::find(modes.begin(), modes.end(), m) == modes.end()) modes.push_back(m);
    }
    return st;
  }

  KRResource* ask(uint32_t type, uint16_t id) {
    for (CKRResourceSource* s : sources) {
      if (KRResource* r = s->getResource(type, id)) return r;
    }
    return nullptr;
  }
};

CKRResourceManager::CKRResourceManager() : impl_(new Impl) {}

CKRResourceManager::~CKRResourceManager() {
  clear();
  delete impl_;
}

void CKRResourceManager::clear() {
  for (CKRResourceSource* s : impl_->sources) delete s;
  impl_->sources.clear();
  impl_->modes.clear();
  impl_->remappings.clear();
  mode_ = 0;
  language_ = 0;
}

// The manager owns the source even when an error comes back, since it stays in the list. New
// remappings go to the end, so for the same type and id an older source's remapping wins, although
// resources themselves are searched newest first.
KRStatus CKRResourceManager::addSource(CKRResourceSource* source) {
  if (!source) return kKRErrGeneral;
  impl_->sources.push_front(source);
  KRStatus st = impl_->loadRemapList(source, mode_, language_);
  KRStatus st2 = impl_->loadGraphicsModeList(source);
  return st < 0 ? st : st2;
}

KRStatus CKRResourceManager::addSourceDatabases(uint32_t creator, uint32_t type) {
  CKRResourceDatabaseWin32* search = KRNewResourceDatabase();
  if (!search) return kKRErrGeneral;
  KRStatus result = kKRErrGeneral;
  std::u16string name;
  bool restart = true;
  while (search->core().findDatabase(creator, type, restart, name) == kKROk) {
    restart = false;
    CKRResourceSourcePDB* source = new (std::nothrow) CKRResourceSourcePDB(name, creator, type, false);
    if (!source) break;
    // Both vectors only grow at the end, so their old sizes are enough to undo a failed source:
    // with 5 remappings before and 8 after, shrinking to 5 drops just its 3.
    size_t modes = impl_->modes.size(), remappings = impl_->remappings.size();
    KRStatus st = addSource(source);
    if (st < 0) {
      // A damaged data file counts as absent: its source goes again with
      // what it added, and the files found after it still load.
      impl_->sources.remove(source);
      delete source;
      impl_->modes.resize(modes);
      impl_->remappings.resize(remappings);
      continue;
    }
    // Reached only by a source that loaded, so one good file makes the whole call succeed,
    // whatever damaged files come before or after it.
    result = st;
  }
  delete search;
  return result;
}

uint16_t CKRResourceManager::findRemappedId(uint32_t type, uint16_t id) const {
  for (const Remapping& m : impl_->remappings) {
    if (m.type == type && m.id == id) return m.newId;
  }
  return krres::kNoId;
}

// The remapped id is asked of all sources before the original id is tried. With 1000 remapped to
// 1100, an older source's 1100 beats a newer source's 1000. Remapping is a single step: 1100 is
// not looked up again. With exact, the original id is not tried, so an id without a remapping
// gives null.
KRResource* CKRResourceManager::getResource(uint32_t type, uint16_t id, bool exact) {
  uint16_t newId = findRemappedId(type, id);
  if (newId != krres::kNoId) {
    if (KRResource* r = impl_->ask(type, newId)) return r;
  }
  if (exact || id == krres::kNoId) return nullptr;
  return impl_->ask(type, id);
}

std::string CKRResourceManager::filePathOf(uint32_t type, uint16_t id) {
  // Same order as a getResource call that is not exact; if the two diverged, the wrong file would
  // be named. The resource is fetched only to test for its presence and freed at once.
  for (uint16_t wanted : {findRemappedId(type, id), id}) {
    if (wanted == krres::kNoId) continue;
    for (CKRResourceSource* s : impl_->sources) {
      if (KRResource* r = s->getResource(type, wanted)) {
        KRFreeResource(r);
        return s->filePath();
      }
    }
  }
  return {};
}

// String sets are asked with the id as given. Only the two fallbacks, first 8-bit text and then
// the program's string table, go through getResource and so through the remapping.
KRResource* CKRResourceManager::getString(uint16_t id) {
  for (CKRResourceSource* s : impl_->sources) {
    if (!s->hasStringSet()) continue;
    if (KRResource* r = s->getString(id)) return r;
  }
  if (KRResource* r = getResource(krres::kTypeText, id, false)) return r;
  return getResource(krres::kTypeExeString, id, false);
}

int CKRResourceManager::hasGraphicsMode(int16_t mode) const {
  return std::find(impl_->modes.begin(), impl_->modes.end(), uint16_t(mode)) != impl_->modes.end() ? 1 : 0;
}

KRStatus CKRResourceManager::setGraphicsModeAndLanguage(int16_t mode, uint16_t language) {
  mode_ = mode;
  language_ = language;
  KRDeleteSoundSamples();
  // The loaders append, so without this the old mode's remappings would stay in front and win.
  impl_->remappings.clear();
  impl_->modes.clear();
  KRStatus result = kKROk;
  // Walks from oldest to newest, giving the remappings the same order as adding the sources one by
  // one did. A failing source does not stop the walk; the last error is the one returned.
  for (auto it = impl_->sources.rbegin(); it != impl_->sources.rend(); ++it) {
    KRStatus st = impl_->loadRemapList(*it, mode_, language_);
    if (st < 0) result = st;
    st = impl_->loadGraphicsModeList(*it);
    if (st < 0) result = st;
    (*it)->unloadAll();
  }
  // Runs after the rebuild, so samples are loaded with the new remappings and string sets in
  // place.
  KRLoadSoundSamples();
  return result;
}

// On success the caller's pointer is dead. Remappings and modes do not record which source they
// came from, so both lists are rebuilt from the remaining sources. The status is that of the
// rebuild: an error other than not found can come back although the source is gone.
KRStatus CKRResourceManager::removeSource(CKRResourceSource* source) {
  auto it = std::find(impl_->sources.begin(), impl_->sources.end(), source);
  if (it == impl_->sources.end()) return kKRErrNotFound;
  impl_->sources.erase(it);
  delete source;
  return setGraphicsModeAndLanguage(mode_, language_);
}

CKRResourceManager& KRGetResourceManager() {
  static CKRResourceManager manager;
  return manager;
}

int KRIsGraphicsModeAvailable(int16_t mode) { return KRGetResourceManager().hasGraphicsMode(mode); }

// The language is read afresh on each call. The rebuild's status is not passed on, so a damaged
// list in some source still gives 0 here.
KRStatus KRSetGraphicsMode(int16_t mode) {
  gGraphicsMode = mode;
  KRGetResourceManager().setGraphicsModeAndLanguage(mode, KRGetLanguage());
  return kKROk;
}

int16_t KRGetGraphicsMode() { return gGraphicsMode; }
