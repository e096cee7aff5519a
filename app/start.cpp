/*
 * StartProgram turns the words after the program's name into a run. It parses them, loads the
 * stored options into the shared AppState, lays this run's options over them, and picks a mode.
 * The batch modes check the PC manager directory here and then run their batch; the window mode
 * passes that check to run_window as a callback. A failed step ends the run early, and ExitStatus
 * turns the Status of a parse, option, check or batch into the exit code.
 */
#include "app/start.h"

#include "app/command_line.h"
#include "app/command_line_run.h"
#include "app/list_file_run.h"
#include "app/options.h"
#include "base/escape_text.h"

namespace app {

using base::Status;
using pipeline::RunMode;

int ExitStatus(const base::Status& status) {
  if (status.ok()) return kExitOk;
  if (status.code() == base::StatusCode::kInvalidInput) return kExitUsage;
  return kExitFailed;
}

std::string_view UsageText() {
  return "usage: marvok                                  open the window\n"
         "       marvok [OPTION...] --files [--title TEXT] [--description TEXT] FILE...\n"
         "       marvok [OPTION...] -f LISTFILE\n"
         "       marvok [OPTION...] 'TITLE/PATH/DESCRIPTION[/TITLE/PATH/DESCRIPTION...]'\n"
         "Documents are given as files (each titled with its file name unless --title comes\n"
         "before it), in a list file of three-line entries, or as '/'-separated triples of\n"
         "title, path and description (the description may be empty). The tables are written\n"
         "into the current directory, or the one -o names.\n";
}

void ShowUsageError(const base::Status& status, std::ostream& err) {
  // The message can quote a word the user typed, so MessageText escapes its control bytes: a
  // folder name holding a line break shows as \n and the error stays on one line.
  err << "marvok: " << base::MessageText(status.message()) << " (자세한 내용은 marvok --help)\n";
}

namespace {

// The options of this run only: the settings store never sees them.
Status UseInvocationOptions(const Invocation& invocation, pipeline::AppState& state,
                            platform::FileSystem& files) {
  // An absent option leaves the value that state already has, so LoadOptions has to run before
  // this.
  if (invocation.compress) state.compress = *invocation.compress;
  if (invocation.convert_utf8) state.convert_utf8 = *invocation.convert_utf8;
  if (!invocation.output_dir.empty() && !files.IsDirectory(invocation.output_dir)) {
    return Status::InvalidInput("출력 폴더가 없습니다: " + invocation.output_dir);
  }
  // Assigned even when empty, so a folder left in state from before does not carry over.
  state.output_dir = invocation.output_dir;
  return Status::Ok();
}

}  // namespace

int StartProgram(const std::vector<std::string>& words, pipeline::AppState& state,
                 platform::Services& services, const WindowsPathResolver& resolve,
                 const WindowRunner& run_window, std::ostream& err) {
  const base::Result<Invocation> invocation = ParseWords(words);
  if (!invocation.ok()) {
    ShowUsageError(invocation.status(), err);
    return ExitStatus(invocation.status());
  }
  const std::string& argument_text = invocation->argument_text;
  LoadOptions(state, services.settings);
  const Status usable = UseInvocationOptions(*invocation, state, services.files);
  if (!usable.ok()) {
    ShowUsageError(usable, err);
    return ExitStatus(usable);
  }
  // The PC manager check runs before any work in every mode. The window's mode runs it inside
  // the window system, so that its input box and message are windows, not lines on a terminal.
  const RunMode mode = invocation->files_form ? RunMode::kCommandLine : PickRunMode(argument_text);
  if (mode == RunMode::kInteractive) {
    state.mode = mode;
    return run_window(state, services, [&resolve, &state](platform::Services& window_services) {
      // Uses the services that the window passes in, not the outer ones. On failure pc_manager_dir
      // stays as it was and only false goes back; the exit status is then run_window's to give.
      const base::Result<std::string> found = CheckPcManagerDirectory(window_services, resolve);
      if (found.ok()) state.pc_manager_dir = *found;
      return found.ok();
    });
  }
  const base::Result<std::string> found = CheckPcManagerDirectory(services, resolve);
  if (!found.ok()) return ExitStatus(found.status());
  state.pc_manager_dir = *found;

  state.mode = mode;
  base::Status done;
  switch (state.mode) {
    case RunMode::kInteractive:
      break;  // handled above
    case RunMode::kListFile:
      done = RunListFileBatch(ListFilePath(argument_text), state, services);
      break;
    case RunMode::kCommandLine:
      done = invocation->files_form ? RunFilesBatch(*invocation, state, services)
                                    : RunCommandLineBatch(argument_text, state, services);
      break;
  }
  // Only invalid input gets a line on err here; another failure shows up just in the exit status.
  if (done.code() == base::StatusCode::kInvalidInput) ShowUsageError(done, err);
  return ExitStatus(done);
}

}  // namespace app
