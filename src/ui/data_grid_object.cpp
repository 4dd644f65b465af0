/*
 * Wraps a data grid and its work-area number in a script object of class TSBROWSE. The lease and
 * every object it makes share one State through a shared_ptr, so the objects may outlive the
 * lease. The lease's destructor clears alive; after that the objects accept only End, and the
 * lookup helpers give an empty grid or nullptr.
 */
#include "ui/data_grid_object.h"

#include "dbf/workareas.h"

namespace ui {

namespace {

class DataGridObject : public xb::Object {
 public:
  explicit DataGridObject(std::shared_ptr<DataGridLease::State> s) : state(std::move(s)) {}
  std::string class_name() const override { return "TSBROWSE"; }
  bool send(const std::string& msg, xb::Args&, xb::Value& r) override {
    // After the lease ends, End is still accepted with r left untouched, and every other message
    // is reported as not understood.
    if (!state->alive) return msg == "END";
    kit::DataGrid& g = state->grid;
    if (msg == "REFRESH") g.refresh();
    else if (msg == "GOTOP") g.go_top();
    else if (msg == "RESET") g.reset();
    else if (msg == "GOBOTTOM") g.go_bottom();
    else if (msg == "GOUP" || msg == "GODOWN") g.skip_rows(msg == "GODOWN" ? 1 : -1);
    else if (msg == "SETFOCUS") g.set_focus();
    else if (msg == "NAT") r = xb::Value::integer(g.cursor() + 1);
    else if (msg == "NLEN" || msg == "NROWPOS") r = xb::Value::integer(count(msg == "NLEN"));
    else if (msg == "NCOLPOS") r = xb::Value::integer(g.focused_column() + 1);
    else if (msg == "CALIAS") r = xb::Value::str(alias());
    else if (msg == "EDIT") r = xb::Value::logical(g.open_editor(g.focused_column()));
    else if (msg == "END") r = xb::Value();
    else return false;
    return true;
  }
  std::string alias() const {
    dbf::WorkArea* a = dbf::workareas().area(state->area);
    return a ? a->alias() : std::string();
  }
  // nLen is the key count of the order; for nRowPos the area is first moved to the grid's current
  // row, so key_no is read there.
  long count(bool length) {
    dbf::WorkArea* a = dbf::workareas().area(state->area);
    if (!a) return 0;
    dbf::AreaSelect here(dbf::workareas(), state->area);
    if (length) return a->key_count();
    state->grid.to_current();
    return a->key_no();
  }
  std::shared_ptr<DataGridLease::State> state;
};

// Only objects made by DataGridLease::object qualify, and only while their lease is alive.
DataGridLease::State* state_of(const xb::Value& v) {
  if (!v.is_object()) return nullptr;
  auto* o = dynamic_cast<DataGridObject*>(v.o().get());
  return o && o->state->alive ? o->state.get() : nullptr;
}

}  // namespace

DataGridLease::DataGridLease(kit::DataGrid grid, int area) : state_(std::make_shared<State>()) {
  state_->grid = grid;
  state_->area = area;
}

DataGridLease::~DataGridLease() { state_->alive = false; }

xb::Value DataGridLease::object() const { return xb::Value::object(std::make_shared<DataGridObject>(state_)); }

kit::DataGrid data_grid_of(const xb::Value& v) {
  DataGridLease::State* s = state_of(v);
  return s ? s->grid : kit::DataGrid();
}

DataGridLease::State* grid_state_of(const xb::Value& v) { return state_of(v); }

dbf::WorkArea* grid_area_of(const xb::Value& v) {
  DataGridLease::State* s = state_of(v);
  return s ? dbf::workareas().area(s->area) : nullptr;
}

}  // namespace ui
