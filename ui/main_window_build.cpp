// The window's builds: each runs on a worker thread (BackgroundBuild) while the window keeps
// painting and answering; the commands that would change what the build reads are off until it
// has ended, and closing the window stops it first.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "ui/background_build.h"
#include "ui/install_command_watch.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/wait_pointer.h"

namespace ui {

namespace {

using base::Status;

// How long closing waits for the programs that the hand-offs started (a Windows program under
// Wine may take seconds to start), and how often it lets the window paint meanwhile.
constexpr qint64 kChildrenWaitMs = 30'000;
constexpr std::chrono::milliseconds kChildrenWaitSlice(100);
// Steps of the progress bar.
constexpr int kProgressSteps = 1000;
constexpr char kWaitingForInstallCommands[] = "설치 프로그램이 끝나기를 기다리고 있습니다…";

}  // namespace

bool MainWindow::Building() const { return build_ != nullptr && build_->running(); }

Status MainWindow::RunAutoSyncPreparation() {
  if (RowCount() < 1 || Building()) return Status::Ok();
  // The install commands that the build starts are watched beyond its end, under its number.
  const int build = ++builds_;
  auto watch = [install_watch = install_watch_, build](const std::string& table,
                                                       const std::string& program) {
    return install_watch->Watch(build, table, program);
  };
  // The worker reads its own copy of the rows and the state; the rows keep their order until it
  // has ended, as the size cells come back by batch index.
  build_ = std::make_unique<BackgroundBuild>(
      list_.Batch(), state_, parts_ids_, base_services_,
      BackgroundBuild::Window{*hooks_.messages, status_, *this, std::move(watch)});
  connect(build_.get(), &BackgroundBuild::Finished, this, &MainWindow::OnBuildFinished);
  if (Status started = build_->Start(); !started.ok()) {
    build_.reset();
    return started;
  }
  setCursor(Qt::BusyCursor);
  prgBuild->setValue(0);
  prgBuild->show();
  RefreshCommands();
  ShowListSummary();
  return Status::Ok();
}

void MainWindow::OnBuildFinished() {
  const pipeline::AppState& built = build_->state();
  state_.doc_parts_path = built.doc_parts_path;
  state_.docs_path = built.docs_path;
  state_.doc_set_path = built.doc_set_path;
  const Status& result = build_->result();
  if (!result.ok()) {
    // Nothing of a failed build was registered: its rows lose their sizes, and the total is
    // unknown.
    for (std::size_t row = 0; row < list_.size(); ++row) {
      list_.SetRegisteredSize(row, std::string());
      lvDocList->SetCell(row, window_model::kRegisteredSizeColumn, std::string());
    }
    totals_.ResetRegistered();
  }
  prgBuild->hide();
  unsetCursor();
  SortRows();  // the sizes came in, and a title edited during the build may have moved
  // A stopped build was stopped by the user, who is leaving.
  // running() is false once Finished has come.
  RefreshCommands();
  ShowListSummary();
  if (!build_->cancelled()) {
    ReportError(result);
    ShowInstallCommandFailures(builds_);
  }
  emit BuildFinished();
}

void MainWindow::StopBuild() {
  if (!Building()) return;
  WaitPointer wait;
  build_->Cancel();
  // Finished comes on this thread only, so it cannot slip in between the check and the wait.
  QEventLoop loop;
  connect(build_.get(), &BackgroundBuild::Finished, &loop, &QEventLoop::quit);
  if (Building()) loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::OnInstallCommandFailed(int build,
                                        const window_model::InstallCommandFailure& failure) {
  install_failures_[build].push_back(failure);
  // A build that still runs shows its failures when it has ended.
  if (build != builds_ || !Building()) ShowInstallCommandFailures(build);
}

void MainWindow::ShowInstallCommandFailures(int build) {
  const auto failures = install_failures_.find(build);
  // A window that is closing has no one left to tell.
  if (failures == install_failures_.end() || closing_ || unloaded_) return;
  hooks_.notices->ShowNotice(build, window_model::InstallCommandFailuresText(failures->second),
                             platform::kApplicationTitle, platform::MessageIcon::kWarning);
}

void MainWindow::WaitForHandOffPrograms() {
  platform::ProgramLauncher& launcher = base_services_.launcher;
  if (launcher.WaitForPrograms(std::chrono::milliseconds(0))) return;
  WaitPointer wait;
  // The window is going and takes no more commands: the notice says why it is still there, and
  // keeps the input away from it while the window goes on painting.
  ShowStatus(kWaitingForInstallCommands);
  QProgressDialog notice(Q(kWaitingForInstallCommands), QString(), 0, 0, this);
  notice.setObjectName(QStringLiteral("dlgWaitingForInstall"));
  notice.setWindowTitle(QString::fromUtf8(platform::kApplicationTitle));
  notice.setWindowModality(Qt::ApplicationModal);
  notice.setMinimumDuration(0);
  notice.show();
  QElapsedTimer waited;
  waited.start();
  do {
    QCoreApplication::processEvents();
  } while (!launcher.WaitForPrograms(kChildrenWaitSlice) && !waited.hasExpired(kChildrenWaitMs));
}

void MainWindow::ResetRegisteredSizes() { totals_.ResetRegistered(); }

void MainWindow::ShowRegisteredSize(std::size_t index, std::int32_t size) {
  if (index < list_.size()) {
    const std::string text = std::to_string(size);
    list_.SetRegisteredSize(index, text);
    lvDocList->SetCell(index, window_model::kRegisteredSizeColumn, text);
  }
  // The total is shown only; a sum beyond 32 bits keeps the last total that fitted.
  (void)totals_.AddRegistered(size);
}

void MainWindow::ShowOriginalTotal(const std::string& text) {
  lblSizeUnCompressed->setText(Q(text));
  lblSizeUnCompressed->adjustSize();
}

void MainWindow::ShowRegisteredTotal(const std::string& text) {
  lblSizeCompressed->setText(Q(text));
  lblSizeCompressed->adjustSize();
}

void MainWindow::ShowProgress(std::uint64_t done, std::uint64_t total) {
  const std::uint64_t steps =
      total == 0 ? 0 : std::min(done, total) * static_cast<std::uint64_t>(kProgressSteps) / total;
  prgBuild->setValue(static_cast<int>(steps));
}

}  // namespace ui
