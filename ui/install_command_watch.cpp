#include "ui/install_command_watch.h"

#include <QMetaObject>
#include <utility>

namespace ui {

InstallCommandWatch::InstallCommandWatch(QObject* window, Failed failed)
    : window_(window), failed_(std::move(failed)) {}

platform::ProgramEnded InstallCommandWatch::Watch(int build, const std::string& table,
                                                  const std::string& program) {
  return [watch = shared_from_this(), build, table, program](const platform::ProgramEnd& end) {
    if (!end.ok()) watch->Tell(build, {table, program, end});
  };
}

void InstallCommandWatch::Detach() {
  const std::lock_guard lock(mutex_);
  window_ = nullptr;
}

void InstallCommandWatch::Tell(int build, const window_model::InstallCommandFailure& failure) {
  // Queued while the window is known to be there: Detach() waits for this, and a queued call
  // that has not run when the window goes is dropped with it.
  const std::lock_guard lock(mutex_);
  if (window_ == nullptr) return;
  QMetaObject::invokeMethod(
      window_, [failed = failed_, build, failure] { failed(build, failure); },
      Qt::QueuedConnection);
}

}  // namespace ui
