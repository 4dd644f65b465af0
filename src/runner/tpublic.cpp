/*
 * TPublic keeps its members in a vector searched linearly by upper-cased name, so insertion order
 * is preserved. send maps script messages onto it: a member's name reads it, "_" plus a name
 * assigns it, ADD adds or reassigns, and NEW returns the container. Any other message raises
 * through undefined_member. The helpers store a container in a PUBLIC variable and fetch it back
 * by dynamic cast.
 */
#include "runner/tpublic.h"

#include "xbase/error.h"
#include "xbase/functions.h"
#include "xbase/memvars.h"

namespace runner {

namespace {

[[noreturn]] void undefined_member(std::string_view upper, bool assigning) {
  // Assignment raises EG_NOVARMETHOD and reading raises EG_NOMETHOD; neither returns.
  xb::throw_error(assigning ? xb::EG_NOVARMETHOD : xb::EG_NOMETHOD,
                  "Miembro no definido: " + std::string(upper), std::string(upper));
}

}  // namespace

TPublic::Member* TPublic::find(std::string_view upper) {
  for (auto& m : members_)
    if (m.name == upper) return &m;
  return nullptr;
}

const TPublic::Member* TPublic::find(std::string_view upper) const {
  // The const overload reuses the non-const search, which changes nothing.
  return const_cast<TPublic*>(this)->find(upper);
}

void TPublic::add(std::string_view name, xb::Value value) {
  std::string key = xb::upper_name(name);
  // An existing name is overwritten in place and keeps its position.
  if (Member* m = find(key))
    m->value = std::move(value);
  else
    members_.push_back(Member{std::move(key), std::move(value)});
}

bool TPublic::has(std::string_view name) const { return find(xb::upper_name(name)) != nullptr; }

xb::Value TPublic::get(std::string_view name) const {
  std::string key = xb::upper_name(name);
  const Member* m = find(key);
  if (!m) undefined_member(key, false);
  return m->value;
}

void TPublic::set(std::string_view name, xb::Value value) {
  std::string key = xb::upper_name(name);
  Member* m = find(key);
  if (!m) undefined_member(key, true);
  m->value = std::move(value);
}

std::vector<std::string> TPublic::names() const {
  std::vector<std::string> out;
  for (const auto& m : members_) out.push_back(m.name);
  return out;
}

bool TPublic::send(const std::string& message, xb::Args& args, xb::Value& result) {
  std::string msg = xb::upper_name(message);
  // Members are tried first, so a member named ADD, NEW or "_X" shadows the built-in handling of
  // that message.
  if (Member* m = find(msg)) {
    result = m->value;
    return true;
  }
  // "_NAME" with a value assigns NAME (a member named "_X" was served above).
  if (msg.size() > 1 && msg[0] == '_') {
    Member* m = find(std::string_view(msg).substr(1));
    if (!m) undefined_member(msg.substr(1), true);
    m->value = xb::arg(args, 0);
    result = m->value;
    return true;
  }
  if (msg == "ADD") {
    const xb::Value& name = xb::arg(args, 0);
    // ADD requires a non-empty string name.
    if (!name.is_str() || name.empty())
      xb::throw_error(xb::EG_ARG, "Nombre de miembro inválido", "ADD", args);
    add(name.s(), xb::arg(args, 1));
    result = xb::Value();
    return true;
  }
  if (msg == "NEW") {  // TPublic():New() hands back the container itself
    // weak_from_this().lock() is empty unless a shared_ptr owns the container, as make_tpublic
    // ensures.
    result = xb::Value::object(weak_from_this().lock());
    return true;
  }
  undefined_member(msg, false);
}

std::shared_ptr<TPublic> make_tpublic() { return std::make_shared<TPublic>(); }

std::shared_ptr<TPublic> create_public_container(std::string_view var) {
  auto c = make_tpublic();
  xb::declare_public(var, xb::Value::object(c), true);
  return c;
}

std::shared_ptr<TPublic> public_container(std::string_view var) {
  xb::Value v = xb::get_var(var);
  // An object that is not a TPublic gives nullptr.
  return std::dynamic_pointer_cast<TPublic>(v.o());
}

}  // namespace runner
