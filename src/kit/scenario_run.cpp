#include "kit/scenario_run.h"

#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "kit/app.h"
#include "kit/scripted_user.h"
#include "xbase/codepage.h"

namespace kit {

struct ScenarioRun::Impl {
  ScriptedUser user;
  QTimer budget;
  bool loaded = false;
};

std::unique_ptr<ScenarioRun> ScenarioRun::from_environment(std::string& error) {
  const char* file = std::getenv("ZQ_SCENARIO");
  if (!file || !*file) return nullptr;
  const char* transcript = std::getenv("ZQ_TRANSCRIPT");
  const char* budget = std::getenv("ZQ_SCENARIO_BUDGET");
  int seconds = budget ? std::atoi(budget) : 60;
  if (seconds <= 0) seconds = 60;
  auto run = std::make_unique<ScenarioRun>(file, transcript ? transcript : "", seconds, error);
  if (!run->ok()) return nullptr;
  return run;
}

ScenarioRun::ScenarioRun(const std::string& scenario_file, const std::string& transcript_file,
                         int budget_seconds, std::string& error)
    : impl_(std::make_unique<Impl>()) {
  ensure_app();
  impl_->loaded = impl_->user.load_scenario(scenario_file, error);
  if (!impl_->loaded) return;
  if (!transcript_file.empty()) impl_->user.set_transcript(transcript_file);
  impl_->budget.setSingleShot(true);
  impl_->budget.setInterval(budget_seconds * 1000);
  Impl* impl = impl_.get();
  QObject::connect(&impl_->budget, &QTimer::timeout, [impl, budget_seconds] {
    // A scenario played to its end leaves the program to its user; one that
    // failed or is still waiting ends it, so an unattended run never hangs.
    if (impl->user.done()) return;
    impl->user.abort("el escenario no terminó en " + std::to_string(budget_seconds) +
                     " segundos");
  });
  impl_->budget.start();
}

ScenarioRun::~ScenarioRun() = default;

bool ScenarioRun::ok() const { return impl_->loaded; }
ScriptedUser& ScenarioRun::user() { return impl_->user; }

int ScenarioRun::finish() {
  impl_->budget.stop();
  if (impl_->user.done()) return 0;
  std::fputs(xb::cp1252_to_utf8("El escenario falló:\n").c_str(), stderr);
  std::fputs(impl_->user.report().c_str(), stderr);
  return 1;
}

}  // namespace kit
