/*
 * Builds the help and version texts and answers the options that ask for them.
 * AnswerInformationOption compares the whole argument text, writes the matching text to the
 * caller's stream and returns an exit status, or returns nothing so that the caller can go on.
 * ParseWords does not know these options, so without --files they reach argument_text as ordinary
 * words.
 */
#include "app/information_options.h"

#include "app/start.h"
#include "version.h"

namespace app {

// The added text follows UsageText() with no line break between, so its first line relies on how
// that text ends. The limits 16 and 256 are written out by hand and repeat kMaxDefaultThreads and
// kMaxThreads; the option list likewise mirrors what ParseWords accepts. A change on either side
// has to be made on both.
std::string HelpText() {
  return std::string(UsageText()) +
         "       marvok --help | -h | --version\n"
         "\n"
         "Without arguments marvok opens its window: documents are added to a list, built into\n"
         "tables in a private temporary folder and handed to the handheld's install command for\n"
         "the next AutoSync. With arguments it builds the tables without a window (batch mode)\n"
         "and never starts the install command.\n"
         "\n"
         "Examples:\n"
         "  marvok --files book.txt docs/*.txt -o out\n"
         "  marvok --files --title '봄' --description '짧은 글' spring.txt --set 시 '봄의 시'\n"
         "  marvok -f documents.lst\n"
         "  marvok 'Memo/memo.txt/A short note'\n"
         "\n"
         "Options (in front of -f or a triple; anywhere after --files):\n"
         "  -o, --output DIR       write the tables into DIR (default: the current directory)\n"
         "  --compress, --no-compress\n"
         "                         compress the pieces or not, for this run only\n"
         "  --convert-utf8, --no-convert-utf8\n"
         "                         convert UTF-8 documents to the code page or not, for this\n"
         "                         run only (both default to Marvok.ini, which is never written)\n"
         "  --files                each FILE after it is a document, titled with its file name\n"
         "                         (without its extension when OmitExtension is on)\n"
         "  --title TEXT           the title of the FILE after it\n"
         "  --description TEXT     the description of the FILE after it (default: none)\n"
         "  --set NAME DESCRIPTION make the FILEs one document set\n"
         "  --                     the words after it are FILEs (or the older form's words)\n"
         "  -h, --help, --version  this text, or the version\n"
         "A list file's paths and the FILEs are relative to the current directory.\n"
         "\n"
         "Environment:\n"
         "  WINEPREFIX         the Wine prefix of the handheld's PC manager (default ~/.wine)\n"
         "  WINE               the Wine loader that starts the PC manager's cvxinst.exe\n"
         "                     (default: wine on PATH)\n"
         "  PATH               searched for a native cvxinst first, then for wine\n"
         "  MARVOK_CODEPAGE    the handheld's code page, an iconv name (default CP949)\n"
         "  MARVOK_THREADS     threads that compress a build's pieces: 0 or unset, one per\n"
         "                     core (at most 16); 1, none besides the reading thread; N, that\n"
         "                     many (at most 256)\n"
         "  SOURCE_DATE_EPOCH  seconds since 1970: the tables' date stamps, for reproducible\n"
         "                     tables (default: the current time)\n"
         "  XDG_CONFIG_HOME    where the settings live (default ~/.config)\n"
         "  XDG_RUNTIME_DIR    where the window builds its tables (else ${TMPDIR:-/tmp})\n"
         "\n"
         "Files read:\n"
         "  the documents and the list file named on the command line\n"
         "  $WINEPREFIX/user.reg, $WINEPREFIX/system.reg   the PC manager's install directory\n"
         "  $XDG_CONFIG_HOME/Marvok/Marvok.ini            options and window memory\n"
         "Files written:\n"
         "  DOCPARTS.CVD, DOCS.CVD and DOCSET.CVD (with a document set): in the current\n"
         "  directory (or -o DIR) in batch mode, in $XDG_RUNTIME_DIR/marvok/<pid>/ from the\n"
         "  window\n"
         "  $XDG_CONFIG_HOME/Marvok/Marvok.ini            from the window's options\n"
         "\n"
         "Exit status: 0 when all went well, 2 for a usage error (also when the command line or\n"
         "the list file names no complete document), 1 for any other failure.\n";
}

// Ends with its own newline, as the help text does, so the caller writes it to the stream
// unchanged.
std::string VersionText() { return std::string("marvok (Marvok) ") + marvok::kVersion + "\n"; }

// Only an exact match counts: "--help me" gives nullopt, and PickRunMode would class that text as
// a CommandLine run. Options in front do not matter once ParseWords has taken them off, so "-o out
// --help" still arrives here as "--help". After --files the same word is refused there as an
// unknown option.
std::optional<int> AnswerInformationOption(std::string_view argument_text, std::ostream& out) {
  if (argument_text == "--help" || argument_text == "-h") {
    out << HelpText();
    return kExitOk;
  }
  if (argument_text == "--version") {
    out << VersionText();
    return kExitOk;
  }
  // Differs from a successful answer, whose status is 0 by the help text: the caller has to test
  // whether a value is present, not whether it is nonzero.
  return std::nullopt;
}

}  // namespace app
