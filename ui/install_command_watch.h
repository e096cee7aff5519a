#pragma once

// InstallCommandWatch: brings the ends of the install commands that the window's builds started
// to the window's thread. A launcher tells it on a thread of its own, at any time, also after the
// build that started the program has gone; the watch queues the failures on the window's thread
// until Detach(). The window holds it through a shared pointer, as do the launchers' threads,
// which may outlive the window.

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/program_launcher.h"
#include "window_model/install_command_failures.h"

namespace ui {

class InstallCommandWatch : public std::enable_shared_from_this<InstallCommandWatch> {
 public:
  // Called on `window`'s thread with the number of the build that started the program.
  using Failed = std::function<void(int build, const window_model::InstallCommandFailure&)>;

  InstallCommandWatch(QObject* window, Failed failed);

  // What the launcher tells when the program that build `build` started for `table` ends.
  platform::ProgramEnded Watch(int build, const std::string& table, const std::string& program);
  // From now on nothing more reaches the window. REQUIRES: on the window's thread.
  void Detach();

 private:
  void Tell(int build, const window_model::InstallCommandFailure& failure);

  std::mutex mutex_;
  QObject* window_;  // null once detached
  Failed failed_;
};

}  // namespace ui
