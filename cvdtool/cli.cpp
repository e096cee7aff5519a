/*
 * Turns the words of a command line into one of three commands, runs it, and returns the process
 * exit status. Run picks the command by its first word, has SplitArgs sort the remaining words
 * into options and operands, and checks the operand counts for verify and extract before it calls
 * their handlers. Each handler passes the work to a library function and turns the outcome into
 * printed lines and an exit status. All output goes through the two streams passed in, and no
 * state is kept between calls.
 */
#include "cvdtool/cli.h"

#include <algorithm>

#include "cvdtool/dump.h"
#include "cvdtool/extract.h"
#include "cvdtool/table_set.h"
#include "cvdtool/text.h"
#include "cvdtool/verify.h"
#include "version.h"

namespace cvdtool {

namespace {

constexpr char kUsage[] =
    "usage: cvdtool dump [--json] FILE\n"
    "       cvdtool verify DIR\n"
    "       cvdtool extract [--lf] [--utf8] DIR OUTDIR\n"
    "       cvdtool --version\n"
    "\n"
    "  dump     prints a table file: its name, schema and records (--json: one JSON document)\n"
    "  verify   checks DOCPARTS.CVD, DOCS.CVD and DOCSET.CVD in DIR and how they tie together\n"
    "  extract  writes each document of DIR back as a file in OUTDIR, named after its title\n"
    "           (--lf: CR line ends become LF; --utf8: the text is decoded from the code page)\n"
    "\n"
    "Texts are read in the code page named by MARVOK_CODEPAGE (CP949 when unset).\n"
    "Exit status 0 when all went well, 2 for a usage error, 1 otherwise. Table files are never\n"
    "changed.\n";

// Returns the exit status as well as printing, so a caller can end with "return Usage(...)". The
// reason comes first, then the whole usage text, both on `err`.
int Usage(std::ostream& err, const std::string& why) {
  err << "cvdtool: " << why << "\n" << kUsage;
  return kExitUsage;
}

// Splits `args` (after the command) into options, which must be among `known`, and operands.
bool SplitArgs(const std::vector<std::string>& args, const std::vector<std::string>& known,
               std::vector<std::string>& options, std::vector<std::string>& operands,
               std::string& bad) {
  bool only_operands = false;
  // Starts at 1 because args[0] is the command itself.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The first "--" is dropped and makes every later word an operand, so "dump -- --json" reads a
    // file named "--json". A second "--" is an operand too.
    if (!only_operands && a == "--") {
      only_operands = true;
    } else if (!only_operands && a.size() > 1 && a[0] == '-') {
      if (std::find(known.begin(), known.end(), a) == known.end()) {
        bad = a;
        return false;
      }
      options.push_back(a);
    } else {
      operands.push_back(a);
    }
  }
  return true;
}

bool Has(const std::vector<std::string>& options, const std::string& option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

int Dump(const std::vector<std::string>& options, const std::vector<std::string>& operands,
         std::ostream& out, std::ostream& err, const platform::CodePage& code_page,
         platform::FileSystem& files) {
  if (operands.size() != 1) return Usage(err, "dump에는 FILE 하나를 주어야 합니다");
  const std::string& path = operands[0];
  auto bytes = ReadFileBytes(files, path);
  if (!bytes.ok()) {
    err << "cvdtool: " << bytes.status().message() << "\n";
    return kExitProblem;
  }
  // WriteDump checks the whole table before it prints, so a file it refuses leaves `out` empty.
  const base::Status s = WriteDump(
      *bytes, path, Has(options, "--json") ? DumpFormat::kJson : DumpFormat::kText, code_page, out);
  if (!s.ok()) {
    err << "cvdtool: " << s.message() << "\n";
    return kExitProblem;
  }
  return kExitOk;
}

// Needs exactly one operand, which Run has checked. Problems found go to `out`, since they are the
// result of the command.
int Verify(const std::vector<std::string>& operands, std::ostream& out,
           const platform::CodePage& code_page, platform::FileSystem& files) {
  const VerifyReport report = VerifyDirectory(files, operands[0], code_page);
  for (const std::string& problem : report.problems) out << problem << "\n";
  // The report can count more problems than it lists: with 25 counted and 20 listed this prints
  // "... and 5 more problems". The test also keeps the unsigned subtraction from wrapping.
  if (report.problem_count > report.problems.size()) {
    out << "... and " << report.problem_count - report.problems.size() << " more problem"
        << (report.problem_count - report.problems.size() == 1 ? "" : "s") << "\n";
  }
  out << report.summary << "\n";
  return report.ok() ? kExitOk : kExitProblem;
}

// Needs exactly two operands, DIR then OUTDIR, which Run has checked. A failed document does not
// hide the others: files written are still listed, and the status is then kExitProblem. Skipped
// documents alone leave it at kExitOk.
int Extract(const std::vector<std::string>& options, const std::vector<std::string>& operands,
            std::ostream& out, std::ostream& err, const platform::CodePage& code_page,
            platform::FileSystem& files) {
  const ExtractReport report =
      ExtractDirectory(files, operands[0], operands[1],
                       {.lf = Has(options, "--lf"), .utf8 = Has(options, "--utf8")}, code_page);
  for (const std::string& line : report.written) out << "wrote " << line << "\n";
  for (const std::string& line : report.notes) out << "skipped " << line << "\n";
  for (const std::string& line : report.errors) err << "cvdtool: " << line << "\n";
  out << report.written.size() << " document" << (report.written.size() == 1 ? "" : "s")
      << " written to " << PrintablePath(operands[1]);
  if (!report.errors.empty()) {
    out << ", " << report.errors.size() << " problem" << (report.errors.size() == 1 ? "" : "s");
  }
  out << "\n";
  return report.ok() ? kExitOk : kExitProblem;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const platform::CodePage& code_page, platform::FileSystem& files) {
  if (args.empty()) return Usage(err, "명령이 없습니다");
  const std::string& command = args[0];
  // Recognized only as the first word, and words after it are ignored. "dump --help" is an unknown
  // option and ends in a usage error.
  if (command == "--help" || command == "-h" || command == "help") {
    out << kUsage;
    return kExitOk;
  }
  if (command == "--version") {
    out << "cvdtool (Marvok) " << marvok::kVersion << "\n";
    return kExitOk;
  }
  std::vector<std::string> options;
  std::vector<std::string> operands;
  std::string bad;
  if (command == "dump") {
    if (!SplitArgs(args, {"--json"}, options, operands, bad))
      return Usage(err, "알 수 없는 옵션입니다: " + bad);
    return Dump(options, operands, out, err, code_page, files);
  }
  if (command == "verify") {
    // With no known options, any longer word that begins with "-" is refused unless "--" comes
    // before it.
    if (!SplitArgs(args, {}, options, operands, bad))
      return Usage(err, "알 수 없는 옵션입니다: " + bad);
    if (operands.size() != 1) return Usage(err, "verify에는 DIR 하나를 주어야 합니다");
    return Verify(operands, out, code_page, files);
  }
  if (command == "extract") {
    if (!SplitArgs(args, {"--lf", "--utf8"}, options, operands, bad)) {
      return Usage(err, "알 수 없는 옵션입니다: " + bad);
    }
    if (operands.size() != 2) return Usage(err, "extract에는 DIR과 OUTDIR을 주어야 합니다");
    return Extract(options, operands, out, err, code_page, files);
  }
  return Usage(err, "알 수 없는 명령입니다: " + command);
}

}  // namespace cvdtool
