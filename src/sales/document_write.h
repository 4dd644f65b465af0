// Writing a document through its save record and, when a write fails,
// settling at once what the record left: every save of a document (sales,
// delivery note, purchase) ends one of the same three ways.
#pragma once

#include <functional>
#include <string>

#include "sales/document_save_record.h"

namespace sales {

struct DocumentWriteEnd {
  bool saved = false;         // the document is on disk whole (written, or finished)
  bool write_failed = false;  // a write failed and the record was settled
  std::string failure;        // that write's error
};

// write_document of `doc` beside `pending_lines`. When a write fails,
// `release` first gives back the counters' locks (finishing the save moves
// them through locks of its own), then the record is settled: finished
// (saved, with `failure`) or undone (not saved); a settle that failed
// itself is told here, the rest is the caller's to tell.
DocumentWriteEnd write_or_settle_document(const std::string& pending_lines, const DocumentWrite& doc,
                                          const std::function<void()>& advance,
                                          const std::function<void()>& release);

}  // namespace sales
