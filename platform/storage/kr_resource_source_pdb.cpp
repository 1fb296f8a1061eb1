// The source over one data file.
#include <new>

#include "platform/storage/kr_database.h"
#include "platform/storage/kr_resource_source.h"

CKRResourceSourcePDB::CKRResourceSourcePDB(const std::u16string& name, uint32_t creator, uint32_t type,
                                           bool loadAll) {
  database_ = KRNewResourceDatabase();
  if (!database_) return;
  // The flag is inverted: open is passed true when the file is not to be loaded at once. A failed
  // open drops the database, and the other methods take the null pointer to mean that there is no
  // file.
  if (database_->open(name, creator, type, !loadAll, false) != kKROk) {
    delete database_;
    database_ = nullptr;
  }
}

// Null only when the source object cannot be allocated. A file that fails to open still gives a
// source, one without a database.
CKRResourceSourcePDB* CKRResourceSourcePDB::fromPath(const std::string& path, bool loadAll) {
  CKRResourceSourcePDB* s = new (std::nothrow) CKRResourceSourcePDB();
  if (!s) return nullptr;
  s->database_ = KRNewResourceDatabase();
  if (s->database_ && s->database_->openPath(path, !loadAll) != kKROk) {
    delete s->database_;
    s->database_ = nullptr;
  }
  return s;
}

CKRResourceSourcePDB::~CKRResourceSourcePDB() { delete database_; }

std::string CKRResourceSourcePDB::filePath() const { return database_ ? database_->path() : std::string(); }

KRResource* CKRResourceSourcePDB::getResource(uint32_t type, uint16_t id) {
  if (id == krres::kNoId || !database_) return nullptr;
  uint8_t* data = database_->getResource(type, id);
  if (!data) return nullptr;
  KRResource* r = new (std::nothrow) KRResource;
  if (!r) return nullptr;
  KRInitResource(r);
  r->source = this;
  r->type = type;
  r->id = id;
  // Points at what the database handed out, without a copy, so the resource has to be released
  // while this source and its database still exist.
  r->data = data;
  r->size = database_->getResourceSize(type, id);
  return r;
}

void CKRResourceSourcePDB::releaseResource(KRResource* r) {
  if (!r) return;
  // The database finds the entry by type and id, so this must come before the fields are reset.
  if (database_) database_->releaseResource(r->type, r->id);
  KRInitResource(r);
}

// Goes on after a failure, so one bad entry does not keep the later ones from loading. The result
// is the last failing status: if the second and fourth requests fail, the fourth's is returned. An
// empty chain succeeds.
KRStatus CKRResourceSourcePDB::preload(const KRPreloadRequest* chain) {
  if (!database_) return kKRErrGeneral;
  KRStatus result = kKROk;
  for (const KRPreloadRequest* q = chain; q; q = q->next) {
    KRStatus st = database_->loadResource(q->type, q->id);
    if (st < 0) result = st;
  }
  return result;
}

KRStatus CKRResourceSourcePDB::loadAll() { return database_ ? database_->loadAll() : KRStatus(kKRErrGeneral); }

KRStatus CKRResourceSourcePDB::unloadAll() { return database_ ? database_->unloadAll() : KRStatus(kKROk); }
