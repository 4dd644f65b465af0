/*
 * Converts between an ItemBalance and the fields of the item balance table, through tables of
 * field name, member pointer and decimals. One set of loops serves both a whole record image and
 * the record an open work area stands on. kFigures maps the current figures and kOpenings maps
 * their opening fields onto the same members. Every write rounds each figure to its decimals, and
 * a value its field cannot hold throws.
 */
#include "inventory/balance_record.h"

#include <string>

#include "common/company_table.h"
#include "dbf/index_bag.h"
#include "dbf/workareas.h"
#include "xbase/number_format.h"

namespace inventory {

namespace {

// The member pointer lets one loop read or write any figure, and `decimals` is the rounding
// applied on both writing and comparing.
struct Figure {
  const char* field;
  double ItemBalance::*member;
  int decimals;
};
constexpr Figure kFigures[] = {
    {"ENTRA_ACT", &ItemBalance::entra_act, kQuantityDecimals}, {"SALID_ACT", &ItemBalance::salid_act, kQuantityDecimals},
    {"COSTO_ACT", &ItemBalance::costo_act, kValueDecimals},    {"ULT_COPAC", &ItemBalance::ult_copac, kUnitCostDecimals},
    {"ULT_COSTO", &ItemBalance::ult_costo, kUnitCostDecimals}, {"VENTA_ACT", &ItemBalance::venta_act, kValueDecimals},
    {"ALBA_ACT", &ItemBalance::alba_act, kQuantityDecimals},   {"PEDACT_CMP", &ItemBalance::pedact_cmp, kQuantityDecimals},
    {"PEDACT_VTA", &ItemBalance::pedact_vta, kQuantityDecimals},
};
// The opening twin of each figure ULT_COSTO aside.
constexpr Figure kOpenings[] = {
    {"ENTRA_ANT", &ItemBalance::entra_act, kQuantityDecimals}, {"SALID_ANT", &ItemBalance::salid_act, kQuantityDecimals},
    {"COSTO_ANT", &ItemBalance::costo_act, kValueDecimals},    {"ULT_COPAN", &ItemBalance::ult_copac, kUnitCostDecimals},
    {"VENTA_ANT", &ItemBalance::venta_act, kValueDecimals},    {"ALBA_ANT", &ItemBalance::alba_act, kQuantityDecimals},
    {"PEDANT_CMP", &ItemBalance::pedact_cmp, kQuantityDecimals}, {"PEDANT_VTA", &ItemBalance::pedact_vta, kQuantityDecimals},
};

// Fields are decoded straight from the image bytes. A field the table lacks is skipped, and a
// non-numeric value reads as 0.
template <size_t N>
ItemBalance read_image(const dbf::Table& t, const std::string& image, const Figure (&figures)[N]) {
  ItemBalance x;
  for (const Figure& f : figures) {
    const int i = t.header().field_index(f.field);
    if (i < 0) continue;
    const xb::Value v = dbf::decode_field(t.fields()[static_cast<size_t>(i)], image.data(), nullptr);
    x.*f.member = v.is_num() ? v.n() : 0;
  }
  return x;
}

template <size_t N>
void put_image(const dbf::Table& t, std::string& image, const ItemBalance& x, const Figure (&figures)[N]) {
  for (const Figure& f : figures) {
    const int i = t.header().field_index(f.field);
    if (i < 0) continue;
    const dbf::FieldDesc& d = t.fields()[static_cast<size_t>(i)];
    // The value is rounded first, then its text at the field's width and decimals is checked for
    // '*', which marks a number too wide for the field. On a throw, the fields before the failing
    // one are already in the image.
    const double v = xb::round_decimal(x.*f.member, f.decimals);
    if (dbf::number_text(v, d.width, d.dec).find('*') != std::string::npos)
      throw dbf::DbfError("No cabe el valor de " + std::string(f.field) + " en el saldo del artículo");
    dbf::encode_field(d, image.data(), xb::Value::num(v, -1, f.decimals));
  }
}

}  // namespace

ItemBalance image_balance(const dbf::Table& t, const std::string& image) { return read_image(t, image, kFigures); }
ItemBalance image_opening(const dbf::Table& t, const std::string& image) { return read_image(t, image, kOpenings); }
void put_image_balance(const dbf::Table& t, std::string& image, const ItemBalance& x) { put_image(t, image, x, kFigures); }
void put_image_opening(const dbf::Table& t, std::string& image, const ItemBalance& x) { put_image(t, image, x, kOpenings); }

ItemBalance read_balance(dbf::WorkArea& balances) {
  ItemBalance x;
  for (const Figure& f : kFigures) {
    const xb::Value v = common::field_value(balances, f.field);
    x.*f.member = v.is_num() ? v.n() : 0;
  }
  return x;
}

// Both sides are rounded at each figure's decimals, so values that differ only beyond those
// decimals compare equal.
bool same_balance(const ItemBalance& a, const ItemBalance& b) {
  for (const Figure& f : kFigures)
    if (xb::round_decimal(a.*f.member, f.decimals) != xb::round_decimal(b.*f.member, f.decimals)) return false;
  return true;
}

// The area stays selected during the writes. Fields the table lacks are skipped, and the record is
// flushed once after all nine figures.
void write_balance(dbf::WorkArea& balances, const ItemBalance& x) {
  dbf::AreaSelect here(dbf::workareas(), balances.number());
  for (const Figure& f : kFigures) {
    if (balances.field_index(f.field) < 0) continue;
    const xb::Value v = xb::Value::num(xb::round_decimal(x.*f.member, f.decimals), -1, f.decimals);
    if (!common::put_field(balances, f.field, v))
      throw dbf::DbfError("No cabe el valor de " + std::string(f.field) + " en el saldo del artículo");
  }
  balances.flush_record();
}

}  // namespace inventory
