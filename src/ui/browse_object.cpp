#include "ui/browse_object.h"

#include <memory>

#include "xbase/eval.h"

namespace ui {

namespace {

class BrowseObject : public xb::Object {
 public:
  BrowseObject(kit::DataGrid g, int area) : grid(g), area(area) {}
  std::string class_name() const override { return "TSBROWSE"; }
  bool send(const std::string& msg, xb::Args&, xb::Value& r) override {
    if (!alive || !grid.exists()) return msg == "END";
    if (msg == "REFRESH") grid.refresh();
    else if (msg == "RESET") grid.reset();
    else if (msg == "GOTOP") grid.go_top();
    else if (msg == "GOBOTTOM") grid.go_bottom();
    else if (msg == "GOUP" || msg == "GODOWN") grid.skip_rows(msg == "GODOWN" ? 1 : -1);
    else if (msg == "SETFOCUS") grid.set_focus();
    else if (msg == "NCOLPOS") r = xb::Value::integer(grid.focused_column() + 1);
    else if (msg == "CALIAS") r = xb::Value::str(alias_of(area));
    else if (msg == "EDIT") r = xb::Value::logical(grid.open_editor(grid.focused_column()));
    else if (msg == "END") r = xb::Value();
    else return false;
    return true;
  }
  static std::string alias_of(int area);
  kit::DataGrid grid;
  int area;
  bool alive = true;
};

}  // namespace
}  // namespace ui

#include "dbf/workareas.h"

namespace ui {

std::string BrowseObject::alias_of(int area) {
  dbf::WorkArea* a = dbf::workareas().area(area);
  return a ? a->alias() : std::string();
}

xb::Value browse_object(kit::DataGrid grid, int area) {
  return xb::Value::object(std::make_shared<BrowseObject>(grid, area));
}

namespace {
BrowseObject* object_of(const xb::Value& v) {
  return v.is_object() ? dynamic_cast<BrowseObject*>(v.o().get()) : nullptr;
}
}  // namespace

kit::DataGrid browse_of(const xb::Value& v) {
  auto* b = object_of(v);
  return b && b->alive ? b->grid : kit::DataGrid();
}

int browse_area(const xb::Value& v) {
  auto* b = object_of(v);
  return b && b->alive ? b->area : 0;
}

void browse_gone(const xb::Value& v) {
  if (auto* b = object_of(v)) b->alive = false;
}

kit::GridColumn expression_column(const std::string& expression, const std::string& heading, int width) {
  kit::GridColumn c;
  c.heading = heading;
  c.width = width;
  c.data = [expression] {
    xb::Value v = xb::eval(expression);
    if (v.is_block()) {
      xb::Args none;
      v = v.b()->call(none);
    }
    return v;
  };
  return c;
}

bool is_numeric_expression(const std::string& expression) { return xb::type_of(expression) == "N"; }

}  // namespace ui
