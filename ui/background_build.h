#pragma once

// BackgroundBuild: one AutoSync preparation of the main window, run on a worker thread so that the
// window keeps painting and answering. The worker builds from its own copy of the batch and of the
// application state; whatever the build shows (status texts, cells, totals, progress, message
// boxes) is handed to the window's thread through queued calls, and a message box or an input box
// holds the worker until the window's thread has its answer. The window owns the object; it
// outlives nothing that it was given.

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/status.h"
#include "pipeline/app_state.h"
#include "pipeline/build_control.h"
#include "pipeline/document_batch.h"
#include "pipeline/document_list_view.h"
#include "platform/services.h"
#include "tables/parts_table.h"

namespace ui {

class BackgroundBuild : public QObject {
  Q_OBJECT
 public:
  // What the build shows, all used on the window's thread only; but for `watch`, which the worker
  // calls for each install command it starts: what the launcher is to tell when the program that
  // was given `table` ends. Without it the programs are started unwatched.
  struct Window {
    platform::Messages& messages;
    platform::StatusLine& status;
    pipeline::DocumentListView& view;
    std::function<platform::ProgramEnded(const std::string& table, const std::string& program)>
        watch;
  };

  // The worker uses `services` (but for its messages, status line, clock and launcher, which go
  // through this object) and `parts_ids`; both outlive this object, and the window's thread leaves
  // them alone until Finished.
  BackgroundBuild(pipeline::DocumentBatch batch, pipeline::AppState state,
                  tables::PartsIdCounter& parts_ids, platform::Services& services, Window window,
                  QObject* parent = nullptr);
  // Stops a build that still runs and waits for its worker.
  ~BackgroundBuild() override;
  BackgroundBuild(const BackgroundBuild&) = delete;
  BackgroundBuild& operator=(const BackgroundBuild&) = delete;

  // Starts the worker; fails, with nothing started, when the system gives no thread for it.
  // REQUIRES: not started before.
  base::Status Start();
  // Asks the build to stop: it fails at its next document or piece and removes its outputs. A
  // message box asked for from then on is not shown, no further program is started and the
  // hand-off's pauses end at once. Safe at any time.
  void Cancel();
  bool running() const { return running_; }
  bool cancelled() const { return control_.cancelled(); }

  // After Finished: the build's result and its copy of the state, with the paths of its tables
  // and the registered total as the build left them.
  const base::Status& result() const { return result_; }
  const pipeline::AppState& state() const { return state_; }

 signals:
  // On the window's thread, after everything that the build showed has been shown.
  void Finished();

 private:
  class Forwarder;
  friend class Forwarder;

  // Runs `call` on the window's thread, soon; the worker does not wait.
  void Post(std::function<void()> call);
  // Runs `call` on the window's thread and waits until it has returned. False, and `call` not
  // run, when the build was stopped before the window's thread came to it.
  bool Ask(const std::function<void()>& call);
  void Run();
  // Shows that an exception ended the build, with its reason; the build's failed status.
  base::Status ExceptionEnded(const std::string& reason);

  pipeline::DocumentBatch batch_;
  pipeline::AppState state_;
  tables::PartsIdCounter& parts_ids_;
  platform::Services& base_;
  Window window_;
  pipeline::BuildControl control_;
  std::unique_ptr<Forwarder> forwarder_;
  std::optional<platform::Services> services_;
  base::Status result_ = base::Status::Ok();
  bool running_ = false;

  std::mutex mutex_;
  std::condition_variable answered_;
  // The latest progress that the window's thread has still to show; a post for it is on its way
  // while progress_posted_ is set.
  std::uint64_t progress_done_ = 0;
  std::uint64_t progress_total_ = 0;
  bool progress_posted_ = false;

  std::thread worker_;
};

}  // namespace ui
