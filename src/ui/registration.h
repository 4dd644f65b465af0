// The registration tables of the library's modules, one per module; only
// init_ui calls them.
#pragma once

namespace ui {

void register_calendar_functions();  // calendar and dates
void register_drawing_functions();   // PAINTDEGRADE, DRAWALPHA
void register_printing_functions();  // LINEA, CAJARECT, CAJAROUND
void register_raised_say_functions(); // TRSAY
void register_meter_functions();     // TVMETER
void register_box_functions();       // waiting boxes and their animations
void register_progress_functions();  // progress and maintenance boxes
void register_pick_list_functions(); // BROWSAUX1, MSGLIST
void register_copy_functions();      // COPYFILES
void register_misc_functions();      // pass-through and diagnostic routines
void register_area_functions();      // REGULAAREA, MIDEBUGUER over the work areas
void register_record_pick_list_functions();  // EDITORVS, LOCALIZA, CONTRKEY
void register_record_card_functions();       // BROWFICHA, BROWFICHA2
void register_grid_stabilise_functions();    // ESTABILIZA, ESTABILINC, ESTABILDEL...
void register_f4_popup_functions();          // _F4GENERAL, _F4INVENT, _F4NEW, _FSETDATTBOD
void register_select_browse_functions();   // EDITOR, EDITOR2, DBEDIT2, DBEDIT
void register_table_editor_functions();    // MIBROWSEG, MIDBU, BROWSEFW, EDITCELL, RECMODIFY, RECDELETE
void register_print_format_functions();    // SELECFRM, BROWSEFRM, AGREGAFRM, BUSCAFRM
void register_option_dialog_functions();   // PROMPT, MENU2, TMIMENU and their size helpers
void register_text_browse_functions();     // text-screen shims and the text browse loop
void register_code_table_editor_functions();  // ZQEDCTRA3
void register_third_party_pick_list_functions();  // EDITORVSDIR, ORDENINDICES, BUSCATERCEROS
void register_small_editor_functions();      // AGREGAREC, MODIFREC, BORRAREC(2), DETACHE2, MIREADVAR2

}  // namespace ui
