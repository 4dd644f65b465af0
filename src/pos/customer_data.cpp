#include "pos/customer_data.h"

#include "kit/dialog.h"
#include "kit/painter.h"
#include "pos/gradient.h"
#include "runner/tpublic.h"
#include "ui/drawing.h"
#include "xbase/functions.h"
#include "xbase/std_strings.h"

namespace pos {

namespace {

using xb::Value;

constexpr const char* kContainer = "OCLTEPOS";

struct Member {
  const char* name;
  int width;
  std::string CustomerData::*value;
};
constexpr Member kMembers[] = {{"NOMBRE", 40, &CustomerData::name},
                               {"NIT", 15, &CustomerData::tax_id},
                               {"TELF", 15, &CustomerData::phones},
                               {"SERVTEC", 15, &CustomerData::service_order}};

std::string padded(const std::string& text, int width) { return xb::padr_text(text, width); }

}  // namespace

CustomerData ticket_customer() {
  CustomerData d;
  auto c = runner::public_container(kContainer);
  for (const Member& m : kMembers) {
    const Value v = c && c->has(m.name) ? c->get(m.name) : Value();
    d.*m.value = padded(v.is_str() ? v.s() : std::string(), m.width);
  }
  return d;
}

void set_ticket_customer(const CustomerData& data) {
  auto c = runner::public_container(kContainer);
  if (!c) c = runner::create_public_container(kContainer);
  for (const Member& m : kMembers) c->add(m.name, Value::str(padded(data.*m.value, m.width)));
}

bool CLIENTEPOS() {
  const CustomerData start = ticket_customer();
  Value name = Value::str(start.name), tax_id = Value::str(start.tax_id), phones = Value::str(start.phones),
        service = Value::str(start.service_order);
  kit::Dialog dlg("CLIENTEPOS", "Personalización Cliente POS");
  dlg.on_paint([](kit::Painter& p) { DEGRADADO(p); });
  dlg.say(101, "Nombre:");
  dlg.get(111, kit::bind_value(name)).picture("@S40");
  dlg.say(102, "NIT:");
  dlg.get(112, kit::bind_value(tax_id)).picture("@S15");
  dlg.say(103, "Teléfonos:");
  dlg.get(113, kit::bind_value(phones)).picture("@S15");
  dlg.say(104, "Servicio Técnico No.:");
  dlg.get(114, kit::bind_value(service)).picture("@S15");
  dlg.button(1, "&Aceptar", [&] { dlg.end(1); }).default_button();
  dlg.button(2, "Ca&ncelar", [&] { dlg.end(0); }).cancel();
  const bool accepted = dlg.activate() == 1;
  CustomerData kept;
  if (accepted) kept = {name.s(), tax_id.s(), phones.s(), service.s()};
  set_ticket_customer(kept);
  return accepted;
}

void register_customer_data_functions() {
  xb::register_functions({
      {"CLIENTEPOS", [](xb::Args&) { return Value::logical(CLIENTEPOS()); }},
      {"DEGRADADO",
       [](xb::Args& a) {
         // (device context) while it is being painted.
         const Value& dc = xb::arg(a, 0);
         kit::Painter* p = dc.is_num() ? ui::painter_of_dc(static_cast<long>(dc.n())) : nullptr;
         if (p) DEGRADADO(*p);
         return Value::logical(p != nullptr);
       }},
  });
}

}  // namespace pos
