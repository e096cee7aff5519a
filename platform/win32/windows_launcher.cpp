/*
 * Finds a program, builds its command line and environment block, and starts it without waiting.
 * The launcher keeps a process handle per started program in processes_, guarded by mutex_, and
 * drops those that have ended whenever it counts, waits or adds one. A watched program gets a
 * second handle and a detached thread that reports its exit code independently of that list.
 */
#include "platform/win32/windows_launcher.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/win32/wide_text.h"

namespace platform::win32 {
namespace {

// `argument` as one word of a command line.
void AppendArgument(std::wstring& line, const std::wstring& argument) {
  // An empty argument has to be quoted, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  for (std::size_t i = 0;; ++i) {
    // Backslashes are counted as a run, since their meaning depends on what comes after: a quote,
    // the end or an ordinary character.
    std::size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == argument.size()) {
      line.append(backslashes * 2, L'\\');  // the closing quote follows them
      break;
    }
    if (argument[i] == L'"') {
      // Doubling keeps the backslashes literal and the extra one escapes the quote. One backslash
      // before a quote becomes 1 * 2 + 1 = 3 backslashes, then the quote.
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      // Before an ordinary character backslashes are literal, so C:\my dir becomes "C:\my dir"
      // with its single backslash.
      line.append(backslashes, L'\\');
    }
    line += argument[i];
  }
  line += L'"';
}

// The colon counts as well, so "C:tool" is taken as having a folder and is not looked for on PATH.
bool IsFolderSeparator(wchar_t c) { return c == L'\\' || c == L'/' || c == L':'; }

bool HasFolder(const std::wstring& program) {
  return std::any_of(program.begin(), program.end(), IsFolderSeparator);
}

bool HasExtension(const std::wstring& program) {
  // Searching backwards stops at the last separator, so a dot in a folder does not count: in
  // C:\v1.2\tool just "tool" is examined, and the result is false.
  const auto name = std::find_if(program.rbegin(), program.rend(), IsFolderSeparator);
  return std::find(program.rbegin(), name, L'.') != name;
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring EnvironmentVariable(const wchar_t* name) {
  std::wstring value(256, L'\0');
  while (true) {
    // On success the length excludes the NUL; when the buffer is too small it is the size needed,
    // NUL included. A value of 300 characters gives 301 first, then 300 with the larger buffer. A
    // missing variable gives 0 and so an empty string.
    const DWORD length =
        ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);
  }
}

// The program's file: a name without a folder on PATH, ".exe" added when it has no extension.
std::optional<std::wstring> FindProgram(const std::wstring& program) {
  if (program.empty()) return std::nullopt;
  if (HasFolder(program)) {
    if (Exists(program)) return program;
    if (!HasExtension(program) && Exists(program + L".exe")) return program + L".exe";
    return std::nullopt;
  }
  const std::wstring search_path = EnvironmentVariable(L"PATH");
  // Passing PATH explicitly limits the search to its folders. With null, SearchPathW uses the
  // system's own search order.
  const wchar_t* folders = search_path.empty() ? nullptr : search_path.c_str();
  std::wstring found(MAX_PATH, L'\0');
  while (true) {
    // The returned length follows the same rule as in EnvironmentVariable(), so a result that does
    // not fit is asked for again with the size given.
    const DWORD length = ::SearchPathW(folders, program.c_str(), L".exe",
                                       static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < found.size()) {
      found.resize(length);
      return found;
    }
    found.resize(length);
  }
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  // The lengths are passed because the views need not end in a NUL; TRUE ignores case.
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The name of an environment entry "NAME=value"; the entries for the drives' current folders
// ("=C:=C:\\work") have a name that begins with "=".
std::wstring_view EntryName(std::wstring_view entry) {
  // Starting at position 1 skips a leading "=". In "=C:=C:\work" the match is at 3, giving "=C:";
  // in "PATH=x" it is at 4.
  return entry.substr(0, entry.find(L'=', 1));
}

// The process's environment with `extra` added, a variable of the same name (in any case)
// replaced, as a block for CreateProcessW: entries sorted by name, each ended by a NUL, then one
// more NUL.
std::wstring EnvironmentBlock(const EnvironmentVariables& extra) {
  std::vector<std::wstring> entries;
  std::vector<std::wstring> names;
  for (const auto& [name, value] : extra) {
    names.push_back(ToWide(name));
    entries.push_back(names.back() + L"=" + ToWide(value));
  }
  wchar_t* strings = ::GetEnvironmentStringsW();
  // The system's block is a row of NUL-terminated strings closed by an empty one, so each step
  // skips a string and its NUL. Entries whose names are in `extra` are left out, as the new ones
  // are already in the list.
  for (const wchar_t* p = strings; p != nullptr && *p != L'\0'; p += std::wcslen(p) + 1) {
    const std::wstring_view entry(p);
    const std::wstring_view name = EntryName(entry);
    if (std::none_of(names.begin(), names.end(),
                     [&](const auto& n) { return SameName(n, name); })) {
      entries.emplace_back(entry);
    }
  }
  if (strings != nullptr) ::FreeEnvironmentStringsW(strings);
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const std::wstring_view x = EntryName(a);
    const std::wstring_view y = EntryName(b);
    return ::CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                  static_cast<int>(y.size()), TRUE) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  block += L'\0';
  // A block without entries still has to end in two NULs.
  if (entries.empty()) block += L'\0';
  return block;
}

// Waits for `process` (a handle of its own, closed here) to end on a thread of its own, and tells
// `ended` its exit code.
void WatchProcess(HANDLE process, ProgramEnded ended) {
  // The lambda owns the handle and a copy of the callback and uses nothing of the launcher, so the
  // thread may outlive it. Whatever `ended` refers to must stay alive until the program ends.
  auto watch = [process, ended = std::move(ended)] {
    DWORD code = 0;
    const bool known = ::WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 &&
                       ::GetExitCodeProcess(process, &code) != 0;
    ::CloseHandle(process);
    // The callback is skipped if the wait or the query failed. Exit codes stay unsigned:
    // 0xC0000005 arrives as 3221225477, not as a negative number.
    if (known) ended({ProgramEnd::Kind::kExited, static_cast<std::int64_t>(code)});
  };
  try {
    std::thread(watch).detach();
  } catch (const std::system_error&) {
    ::CloseHandle(process);  // no thread to be had: the program runs on, unwatched
  }
}

}  // namespace

std::wstring CommandLine(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  std::wstring line = L"\"" + program + L"\"";
  for (const std::wstring& argument : arguments) {
    line += L' ';
    AppendArgument(line, argument);
  }
  return line;
}

WindowsLauncher::~WindowsLauncher() {
  // Closing a process handle does not end the process.
  for (void* process : processes_) ::CloseHandle(process);
}

base::Status WindowsLauncher::Start(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const EnvironmentVariables& environment) {
  // The empty callback tests false in StartWatched(), so no watching thread is made.
  return StartWatched(program, arguments, environment, {});
}

base::Status WindowsLauncher::StartWatched(const std::string& program,
                                           const std::vector<std::string>& arguments,
                                           const EnvironmentVariables& environment,
                                           const ProgramEnded& ended) {
  const std::wstring name = ToWide(program);
  const std::optional<std::wstring> path = FindProgram(name);
  if (!path) {
    return base::Status::Io(base::StatusCode::kNotFound, base::IoStep::kStart, program,
                            base::IoProblem::kSystem, SystemErrorText(ERROR_FILE_NOT_FOUND));
  }
  std::vector<std::wstring> words;
  words.reserve(arguments.size());
  for (const std::string& argument : arguments) words.push_back(ToWide(argument));
  // The program sees the name as the caller gave it as its first word, while the file actually
  // started is the one found in `path`. The string is not const because CreateProcessW may modify
  // the buffer.
  std::wstring line = CommandLine(name, words);
  std::wstring block;
  DWORD flags = 0;
  if (!environment.empty()) {
    block = EnvironmentBlock(environment);
    flags |= CREATE_UNICODE_ENVIRONMENT;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // No handles are inherited. Without extra variables the null block lets the program inherit this
  // process's environment.
  if (::CreateProcessW(path->c_str(), line.data(), nullptr, nullptr, FALSE, flags,
                       environment.empty() ? nullptr : block.data(), nullptr, &startup,
                       &started) == 0) {
    const DWORD error = ::GetLastError();
    const base::StatusCode code = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                      ? base::StatusCode::kNotFound
                                      : base::StatusCode::kToolFailed;
    return base::Status::Io(code, base::IoStep::kStart, program, base::IoProblem::kSystem,
                            SystemErrorText(error));
  }
  ::CloseHandle(started.hThread);
  HANDLE watched = nullptr;
  // The watcher needs its own handle, because the launcher closes the first one as soon as it
  // notices the end. It carries just the rights to wait and to read the exit code. If duplication
  // fails, the start still succeeds but `ended` is not called.
  if (ended &&
      ::DuplicateHandle(::GetCurrentProcess(), started.hProcess, ::GetCurrentProcess(), &watched,
                        SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0) != 0) {
    WatchProcess(watched, ended);
  }
  // The program is already running here. If WaitForPrograms() holds the lock, this call returns
  // only after that wait is over.
  const std::lock_guard lock(mutex_);
  // Dropping ended programs at each start keeps the list from growing when nobody asks for the
  // count.
  RunningProgramsLocked();
  processes_.push_back(started.hProcess);
  return base::Status::Ok();
}

std::size_t WindowsLauncher::RunningProgramsLocked() {
  // The predicate closes handles as a side effect, which works because remove_if applies it
  // exactly once to each element. Anything but a timeout counts as ended. The caller must hold
  // mutex_.
  const auto ended = [](void* process) {
    if (::WaitForSingleObject(process, 0) == WAIT_TIMEOUT) return false;
    ::CloseHandle(process);
    return true;
  };
  processes_.erase(std::remove_if(processes_.begin(), processes_.end(), ended), processes_.end());
  return processes_.size();
}

std::size_t WindowsLauncher::RunningPrograms() {
  const std::lock_guard lock(mutex_);
  return RunningProgramsLocked();
}

bool WindowsLauncher::WaitForPrograms(std::chrono::milliseconds limit) {
  const std::lock_guard lock(mutex_);
  // A limit beyond any real wait is kept from overflowing the deadline.
  const ULONGLONG wait = static_cast<ULONGLONG>(
      std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, std::int64_t{1} << 40));
  // A negative limit was raised to 0, which makes the loop a single check; the upper bound of 2^40
  // ms is about 34 years.
  const ULONGLONG deadline = ::GetTickCount64() + wait;
  while (RunningProgramsLocked() > 0) {
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return false;
    // Windows waits for at most 64 handles at once: the first ones, until one of them ends.
    const DWORD count =
        static_cast<DWORD>(std::min<std::size_t>(processes_.size(), MAXIMUM_WAIT_OBJECTS));
    // The cap stays one below INFINITE, so a very long limit is waited out in several rounds
    // instead of without end.
    const DWORD timeout = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE - 1));
    // Returns when one of the handles is signalled, and the loop condition then drops it. With 70
    // programs the last 6 are not waited on until earlier ones leave. Leaving on failure keeps the
    // loop from spinning.
    if (::WaitForMultipleObjects(count, processes_.data(), FALSE, timeout) == WAIT_FAILED) {
      return RunningProgramsLocked() == 0;
    }
  }
  return true;
}

}  // namespace platform::win32
