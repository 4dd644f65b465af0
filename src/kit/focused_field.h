// The entry fields of the innermost open kit window as the lookups see
// them: which one has the focus, the one before it, and one by its bound
// variable. Entry fields are named by the variable they are bound to (its
// name upper-cased); fields bound otherwise have no name. GUI thread only.
#pragma once

#include <string>
#include <vector>

namespace kit {

struct FieldRef {
  int id = 0;
  std::string var;  // "" when bound to no variable by name
};

// The entry fields of the innermost open window, in declaration order.
std::vector<FieldRef> open_fields();
// The control with the focus there: 0 when none.
int focused_control();
// The focused control when it is an entry field (id 0 otherwise).
FieldRef focused_field();
// The focused entry field's number, from 1 in declaration order among the
// entry fields (the number a SET KEY handler of Up or Down may answer to
// move the focus); 0 when no entry field has the focus.
int focused_field_number();
// The nearest entry field declared before the focused control.
FieldRef field_before_focus();
// The entry field bound to `var` (any case); id 0 when none.
FieldRef field_of_var(const std::string& var);
// Focuses control `id` of the innermost window and types `key` into it as
// the user would; false when there is no such control.
bool type_into(int id, int key);
// The last grid declared in the innermost window (0: none).
int last_grid();

}  // namespace kit
