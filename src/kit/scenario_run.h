// ScenarioRun: the program's side of the scripted user. When the
// environment names a scenario (ZQ_SCENARIO), the program plays it with a
// ScriptedUser, writes the transcript to ZQ_TRANSCRIPT (when set) and, if
// the scenario is not finished within ZQ_SCENARIO_BUDGET seconds of wall
// clock (default 60), records why and closes every kit window so the
// program ends. finish() reports and gives the exit status.
#pragma once

#include <memory>
#include <string>

namespace kit {

class ScriptedUser;

class ScenarioRun {
 public:
  // Nothing when ZQ_SCENARIO is not set; with a bad file, nothing and a
  // Spanish `error`.
  static std::unique_ptr<ScenarioRun> from_environment(std::string& error);
  ScenarioRun(const std::string& scenario_file, const std::string& transcript_file,
              int budget_seconds, std::string& error);
  ~ScenarioRun();

  bool ok() const;  // loaded
  ScriptedUser& user();
  // Prints failures (UTF-8) to stderr; 0 when the scenario was played whole.
  int finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kit
