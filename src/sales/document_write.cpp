/*
 * Runs one document write and, if it throws, settles the save record instead, reporting whether
 * the document ended up stored.
 */
#include "sales/document_write.h"

#include <exception>

namespace sales {

DocumentWriteEnd write_or_settle_document(const std::string& pending_lines, const DocumentWrite& doc,
                                          const std::function<void()>& advance,
                                          const std::function<void()>& release) {
  DocumentWriteEnd end;
  try {
    write_document(pending_lines, doc, advance);
    end.saved = true;
  } catch (const std::exception& e) {
    end.write_failed = true;
    end.failure = e.what();
    release();
    const DocumentSettleResult r = settle_document_save(pending_lines);
    if (r.what == DocumentSettled::Failed) tell_document_settled(r);
    // A finished settle counts as saved even though the write failed, so both flags can be true at
    // once.
    end.saved = r.what == DocumentSettled::Finished;
  }
  return end;
}

}  // namespace sales
