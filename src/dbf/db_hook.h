// EngineHook: the xb::DatabaseHook the table engine installs, over the
// process's work areas (workareas()).
#pragma once

#include "xbase/database_hook.h"

namespace dbf {

class EngineHook : public xb::DatabaseHook {
 public:
  bool get_field(std::string_view alias, std::string_view field, xb::Value& out) override;
  bool get_field_cached(std::string_view alias, std::string_view field, xb::FieldCache& cache,
                        xb::Value& out) override;
  bool put_field(std::string_view alias, std::string_view field, const xb::Value& v) override;
  int select_alias(std::string_view alias) override;
  void select_area(int area) override;
};

EngineHook& engine_hook();

}  // namespace dbf
