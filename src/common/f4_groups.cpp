#include "common/f4_groups.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "xbase/std_strings.h"

namespace common {

namespace {

bool one_of(const std::string& v, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), v) != names.end();
}

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Inside the range dialog the list follows the area and the order the
// report walks.
std::string range_group(const F4Context& c) {
  const std::string key = xb::upper_text(xb::ltrim_text(c.index_key));
  const bool by_account = starts_with(key, "APLICA") || starts_with(key, "CODIGO");
  if ((c.area == "CON" || c.area == "BAN") && by_account) return "G1";
  if (c.area == "INV" && starts_with(key, "CODIGO")) return "G1";
  if ((c.area == "INV" || c.area == "GES") && starts_with(key, "NO_PARTE")) return "G2";
  if (c.area == "DIR") return "G3";
  const bool card_kind = !c.card_kind.empty() && std::string_view("CP").find(c.card_kind) != std::string_view::npos;
  if (card_kind || (c.area == "GES" && (c.option == 1 || c.option == 9 || c.option == 15))) return "G4";
  return {};
}

}  // namespace

bool is_lookup_variable(const std::string& var) {
  return one_of(var, {"INICIO", "FINAL", "XCODIGO", "MCODIGO", "XNO_PARTE", "MNO_PARTE", "MCODIGO_VEN",
                      "MCODIGO_COS", "MCODIGO_RET", "MCOD_RETCMP", "XCLIENTE", "MCLAVE", "XVENDEDOR",
                      "XPROV_CLI", "X_DPTO", "XAPU_DIR", "XCOD_EFEC", "XCOD_INT", "XINTER_POR", "XCTA_DPTO",
                      "XCTA_CXC", "XCTA_CXP", "MCCC", "XCTA_FC", "XCTA_CO", "XCTA_GR", "XCTA_LT", "XCTA_ND",
                      "XCTA_NC", "XCTA_CA", "XCTA_AB", "XCTA_RC", "XCTA_DE", "XCTA_RE", "XCTA_IN", "XCTA_DV",
                      "XCTACP", "XCTA_EN", "XCTA_SA", "XCTA_AJ", "MPROVCLI", "MDPTO", "XCTA_IVA", "XCTA_DIR",
                      "XTIPO", "XCOD1", "XCOD2"});
}

std::string f4_group(const F4Context& c) {
  if (!c.group.empty()) return f4_group_number(c.group) >= 0 ? c.group : std::string();
  if (c.range_dialog && (c.var == "INICIO" || c.var == "FINAL")) return range_group(c);
  if (!is_lookup_variable(c.var)) return {};
  if (c.var == "XCOD_EFEC" && c.area == "INV") return {};
  // Bills of exchange and treasury cards look up cards, never the chart.
  if (c.bills_dialog || c.xapl == "TCO") return "G4";
  if (c.posting) return "G1";
  if (one_of(c.var, {"XCAJA", "XCODIGO", "MCODIGO", "MCODIGO_VEN", "MCODIGO_COS", "MCODIGO_RET", "MCOD_RETCMP",
                     "MCCC", "XCOD_INT", "XCTA_FC", "XCTA_CO", "XCTA_IVA", "XCTA_GR", "XCTA_LT", "XCTA_ND",
                     "XCTA_NC", "XCTA_CA", "XCTA_AB", "XCTA_RC", "XCTA_DE", "XCTA_RE", "XCTA_IN", "XCTA_DV",
                     "XCTA_EN", "XCTA_SA", "XCTA_AJ", "XCTACP"}))
    return "G1";
  if (c.area == "CON" && c.option == 9 && one_of(c.var, {"XCOD1", "XCOD2"})) return "G1";
  if (one_of(c.var, {"MNO_PARTE", "XNO_PARTE"})) return "G2";
  if (one_of(c.var, {"MCLAVE", "XCLIENTE", "X_DPTO", "XPROV_CLI", "XAPU_DIR"})) return "G3";
  if ((c.area == "CON" || c.area == "GES") &&
      one_of(c.var, {"XCTA_DIR", "XTIPO", "COD1", "COD2", "XCOD1", "XCOD2"}))
    return "G3";
  if (one_of(c.var, {"XCTA_CXC", "XCTA_CXP", "XCOD_EFEC", "XCTA_DPTO"})) return "G4";
  if (one_of(c.var, {"MPROVCLI", "MDPTO"})) return "G5";
  return {};
}

int f4_group_number(const std::string& group) {
  if (group == "OTRO") return 0;
  if (group.size() == 2 && group[0] == 'G' && group[1] >= '1' && group[1] <= '6') return group[1] - '0';
  return -1;
}

}  // namespace common
