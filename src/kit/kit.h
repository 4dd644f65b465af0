// The GUI kit layer: everything business code needs to show windows, with
// no Qt type in sight. Include this header or the one you need:
//
//   app.h           the one application object, program folder, beep, text metrics
//   dialog.h        dialogs by resource name, controls by number, modal loops
//   binding.h       where a control's value lives; blocks as clauses and actions
//   picture.h       get pictures: showing and reading values
//   data_grid.h     the data grid control over a GridSource
//   grid_source.h   rows reached by moving a cursor (work_area_source.h,
//                   text_lines_source.h); grid_rows.h the rows in view;
//                   grid_column.h columns as closures, field_column()
//   dlg_template.h  "<NAME>.dlg" layout files
//   painter.h       drawing in canvas controls and dialog backgrounds
//   msgbox.h        message boxes
//   frame.h         the main window: menus, button bar, message bar, MDI children
//   menu_look.h     menus painted by the program
//   popup_menu.h    pop-up menus of their own, built from item data
//   print_document.h pages drawn in dots, to PDF or images
//   timer.h         timers and the wait loop
//   input_hooks.h   focused-edit colour, mouse-wheel handler, lock keys
//   keyboard.h      the runtime keyboard port, stuffed keys, SET KEY, wait_key
//   scripted_user.h the scripted user of tests and scenarios
//   scenario_run.h  playing ZQ_SCENARIO in the program
//   single_instance.h  one running program per key, messages from later starts
//   desktop.h       the screen's client area; own windows brought to the front by title
//   dialog_object.h dialogs held in xBase values
//   routines.h      the kit's routines by name (MSGINFO, ...)
//   tree_view.h     the tree view's nodes and rows (tree_link.h), shown by
//                   Controls::tree; tree_draw.h its row painter
//
// Text is CP1252 everywhere in these interfaces; the kit converts at the
// Qt edge. Everything runs on the one GUI thread.
#pragma once

#include "kit/app.h"
#include "kit/binding.h"
#include "kit/color.h"
#include "kit/data_grid.h"
#include "kit/dialog.h"
#include "kit/desktop.h"
#include "kit/dialog_object.h"
#include "kit/dlg_template.h"
#include "kit/frame.h"
#include "kit/grid_column.h"
#include "kit/grid_rows.h"
#include "kit/grid_source.h"
#include "kit/geometry.h"
#include "kit/input_hooks.h"
#include "kit/keyboard.h"
#include "kit/menu_look.h"
#include "kit/msgbox.h"
#include "kit/painter.h"
#include "kit/picture.h"
#include "kit/popup_menu.h"
#include "kit/print_document.h"
#include "kit/routines.h"
#include "kit/scenario_run.h"
#include "kit/scripted_user.h"
#include "kit/single_instance.h"
#include "kit/text_lines_source.h"
#include "kit/timer.h"
#include "kit/tree_draw.h"
#include "kit/tree_link.h"
#include "kit/tree_view.h"
#include "kit/window_view.h"
#include "kit/work_area_source.h"
