// TPublic: a container of named values shared process-wide through a PUBLIC
// variable (OAP99, OPSWUS, ...).
//
// Members are added with the message ADD(name [, value]) (or add() from
// C++), then read as the message of their name and assigned as "_" + name
// (`OAP99:cModulo`, `OAP99:cModulo := "X"`). Names match without regard to
// case; members keep the order they were added in. Reading or assigning a
// name that was never added raises "Miembro no definido: NAME". Adding a
// name that exists assigns it. Not thread safe (GUI thread only).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/value.h"

namespace runner {

class TPublic : public xb::Object, public std::enable_shared_from_this<TPublic> {
 public:
  std::string class_name() const override { return "TPUBLIC"; }
  bool send(const std::string& message, xb::Args& args, xb::Value& result) override;

  void add(std::string_view name, xb::Value value = xb::Value());
  bool has(std::string_view name) const;
  // Unknown names raise the container's error (xb::XbError).
  xb::Value get(std::string_view name) const;
  void set(std::string_view name, xb::Value value);
  // Member names in the order they were added, upper case.
  std::vector<std::string> names() const;

 private:
  struct Member {
    std::string name;  // upper case
    xb::Value value;
  };
  Member* find(std::string_view upper);
  const Member* find(std::string_view upper) const;
  std::vector<Member> members_;
};

// A new empty container.
std::shared_ptr<TPublic> make_tpublic();

// Creates an empty container in the PUBLIC variable `var` (replacing what the
// variable held) and returns it.
std::shared_ptr<TPublic> create_public_container(std::string_view var);

// The container held by the variable `var`, or nullptr when it holds none.
std::shared_ptr<TPublic> public_container(std::string_view var);

}  // namespace runner
