// A save cut at each of its writes in turn, by a full disk or by a kill,
// and what the next opener of the pending lines then finds: wholly the
// state before the save or wholly the state after it. The sales and the
// purchases saves share the pending lines and their save record, so one
// harness checks them all.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "dbf/workareas.h"
#include "engine_faults.h"
#include "killed_at_write.h"
#include "runner/dbuse.h"
#include "sales/document_save_record.h"
#include "told_failures.h"

namespace savecut {

// The writes a cut may land on: the company's tables, not the terminal's
// own work files (".001"), which a cut leaves nobody to read.
inline bool counted(const std::string& path) {
  return path.find("PRUEBA") != std::string::npos && path.find(".001") == std::string::npos;
}

// Opens the pending lines as their next opener does: shared, or packing
// them as an option starts; either settles a save record a cut left.
inline void settle_pending(const std::string& pending_table, bool through_pack) {
  dbf::workareas().close_all();
  dbf::WorkAreas& w = dbf::workareas();
  w.select(0);
  dbf::WorkArea& p = w.open(pending_table, "PENDIENTE", {true, !through_pack, false});
  EXPECT_TRUE(through_pack ? runner::pack_allowed(p) : sales::settle_document_save_on_open(p));
  dbf::workareas().close_all();
  // The save record beside the pending lines is gone once settled.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(pending_table).replace_extension(".VTA")));
}

// What a save cut at one write did: whether the cut reached that write,
// and whether the save said it stored the document.
struct Outcome {
  bool hit = false;
  bool saved = false;
  std::string hit_path;  // the write refused for a full disk
};

// Runs `save` with its `at`th counted write cut: the process killed there
// (in a child, so that this one lives on to look), or that write refused
// for a full disk.
inline Outcome cut_at(int at, bool kill, const std::function<bool()>& save) {
  Outcome out;
  if (kill) {
    const ChildEnd end = run_killed_at_write(at, save, {}, counted);
    out.hit = end.killed;
    out.saved = end.succeeded;
    return out;
  }
  int writes = 0;
  engine_faults().write_fault = [&](const std::string& path, uint64_t, size_t) {
    if (!counted(path) || ++writes != at) return 0;
    out.hit = true;
    out.hit_path = path;
    return ENOSPC;
  };
  ToldFailures told;
  out.saved = save();
  engine_faults().write_fault = nullptr;
  // A document not stored is told (a write the engine can do without,
  // such as the counters' header date, need not fail the save).
  if (!out.saved) {
    EXPECT_FALSE(told.texts.empty());
  }
  return out;
}

// Cuts the save at its 1st, 2nd, ... counted write until one runs whole
// (at most `most` writes), each time from `start`; after each cut the
// pending lines are settled (shared and packing in turn) and `state`
// must be the old one or the new one, and the new one if the save said so.
// `each_cut`, when given, sees every cut's outcome; `next_document`, when
// given, runs once each cut is settled: the terminal's next document, which
// must start with none of the cut document's rows.
template <class State>
void expect_whole_or_nothing(bool kill, int most, const std::string& pending_table,
                             const std::function<void()>& start, const std::function<State()>& state,
                             const std::function<bool()>& save,
                             const std::function<void(const Outcome&)>& each_cut = {},
                             const std::function<void()>& next_document = {}) {
  start();
  const State old_state = state();
  {
    ToldFailures told;
    ASSERT_TRUE(save()) << told.all();
  }
  dbf::workareas().close_all();
  const State new_state = state();
  ASSERT_NE(old_state, new_state);
  for (int at = 1; at <= most; ++at) {
    SCOPED_TRACE(std::string(kill ? "killed at " : "disk full at ") + std::to_string(at));
    start();
    const Outcome o = cut_at(at, kill, save);
    if (each_cut) each_cut(o);
    settle_pending(pending_table, at % 2 == 0);
    const State s = state();
    EXPECT_TRUE(s == old_state || s == new_state) << s;
    if (o.saved) {
      EXPECT_EQ(s, new_state);
    }
    if (next_document) next_document();
    if (!o.hit) {
      EXPECT_TRUE(o.saved);
      break;
    }
  }
}

}  // namespace savecut
