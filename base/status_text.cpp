/*
 * Builds the Korean sentence for a failed Status. StatusText finds the row for the step, joins the
 * subject with its particle, adds the verb, then the path after a colon and the reason in
 * parentheses when they are not empty. For example, kOpen on /a with the reason "Permission
 * denied" gives "파일을 열 수 없습니다: /a (Permission denied)". Subject, path and system reason pass
 * through MessageText, while the tables' own words are used as they are. A Status without a step
 * keeps the message it was made with.
 */
#include "base/status_text.h"

#include <cstddef>
#include <cstdint>

#include "base/escape_text.h"

namespace base {
namespace {

// kObject becomes 을 or 를 depending on how the subject ends; kGenitive is 의 after any subject.
enum class Particle : std::uint8_t { kObject, kGenitive };

struct StepSentence {
  IoStep step;
  std::string_view noun;  // what the sentence names when the status gives no subject
  Particle particle;
  std::string_view verb;
};

// Searched by step, so the order is free except for the first row, which SentenceOf falls back to.
// A new IoStep needs a row here, or its failures read as the general "cannot handle" sentence.
constexpr StepSentence kSentences[] = {
    {IoStep::kNone, "파일", Particle::kObject, "다룰 수 없습니다"},
    {IoStep::kOpen, "파일", Particle::kObject, "열 수 없습니다"},
    {IoStep::kRead, "파일", Particle::kObject, "읽을 수 없습니다"},
    {IoStep::kWrite, "파일", Particle::kObject, "쓸 수 없습니다"},
    {IoStep::kCreate, "파일", Particle::kObject, "만들 수 없습니다"},
    {IoStep::kDelete, "파일", Particle::kObject, "지울 수 없습니다"},
    {IoStep::kRename, "파일", Particle::kGenitive, "이름을 바꿀 수 없습니다"},
    {IoStep::kClose, "파일", Particle::kObject, "끝까지 쓸 수 없습니다"},
    {IoStep::kSync, "파일", Particle::kObject, "디스크에 기록할 수 없습니다"},
    {IoStep::kList, "폴더", Particle::kGenitive, "내용을 읽을 수 없습니다"},
    {IoStep::kResolve, "경로", Particle::kObject, "찾을 수 없습니다"},
    {IoStep::kLength, "파일", Particle::kGenitive, "크기를 알 수 없습니다"},
    {IoStep::kLock, "폴더", Particle::kObject, "잠글 수 없습니다"},
    {IoStep::kOpenFolder, "폴더", Particle::kObject, "열 수 없습니다"},
    {IoStep::kCreateFolder, "폴더", Particle::kObject, "만들 수 없습니다"},
    {IoStep::kFlushFolder, "폴더", Particle::kGenitive, "변경을 디스크에 기록할 수 없습니다"},
    {IoStep::kCreateTempFolder, "임시 폴더", Particle::kObject, "만들 수 없습니다"},
    {IoStep::kUseTempFolder, "임시 폴더", Particle::kObject, "쓸 수 없습니다"},
    {IoStep::kFindTempFolder, "임시 폴더", Particle::kObject, "찾을 수 없습니다"},
    {IoStep::kCurrentFolder, "현재 폴더", Particle::kObject, "알 수 없습니다"},
    {IoStep::kStart, "프로그램", Particle::kObject, "실행할 수 없습니다"},
    {IoStep::kWriteSetting, "설정", Particle::kObject, "저장할 수 없습니다"},
};

struct ProblemText {
  IoProblem problem;
  std::string_view text;
};

// kSystem has no row because StatusReason answers it from the Status's own reason text first.
constexpr ProblemText kProblems[] = {
    {IoProblem::kTooShort, "파일이 예상보다 짧습니다"},
    {IoProblem::kNotRegularFile, "일반 파일이 아닙니다"},
    {IoProblem::kExists, "같은 이름의 파일이 이미 있습니다"},
    {IoProblem::kNotFolder, "폴더가 아닙니다"},
    {IoProblem::kOtherOwner, "다른 사용자의 폴더입니다"},
    {IoProblem::kOpenToOthers, "다른 사용자에게 열려 있습니다. 권한은 0700이어야 합니다"},
    {IoProblem::kLink, "링크이므로 따라가지 않습니다"},
    {IoProblem::kTooLarge, "파일이 너무 큽니다"},
    {IoProblem::kNotPlainName, "파일 이름으로 쓸 수 없는 이름입니다"},
    {IoProblem::kLockHeld, "다른 Marvok 빌드나 다른 프로그램이 잠그고 있습니다"},
    {IoProblem::kSettingsNotUsed, "이번 실행에서는 설정 파일을 쓰지 않습니다"},
    {IoProblem::kSettingsRefused, "접근이 거부되었습니다"},
    {IoProblem::kSettingsMalformed, "설정 파일의 형식이 잘못되었습니다"},
    {IoProblem::kNoSuchFile, "파일이 없습니다"},
    {IoProblem::kProgramNotFound, "검색 경로에도 PC 관리자의 폴더에도 없습니다"},
    {IoProblem::kNoWineDrive, "Wine 접두어의 어느 드라이브에도 있지 않습니다"},
};

const StepSentence& SentenceOf(IoStep step) {
  for (const StepSentence& s : kSentences) {
    if (s.step == step) return s;
  }
  return kSentences[0];
}

// The last character of a UTF-8 text, or 0 for none.
char32_t LastCharacter(std::string_view text) {
  // Steps back over continuation bytes (10xxxxxx) to reach the lead byte. Text made only of such
  // bytes, or empty text, leaves start at 0 and gives 0.
  std::size_t start = text.size();
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
  if (start == 0) return 0;
  --start;
  const auto lead = static_cast<unsigned char>(text[start]);
  if (lead < 0x80) return lead;
  const std::size_t length = text.size() - start;
  if ((lead & 0xF0) != 0xE0 || length != 3) return 0;  // a Hangul syllable takes three bytes
  // For 일, the bytes EC 9D BC give 0xC000, 0x740 and 0x3C, which join to U+C77C.
  return static_cast<char32_t>(((lead & 0x0FU) << 12) |
                               ((static_cast<unsigned char>(text[start + 1]) & 0x3FU) << 6) |
                               (static_cast<unsigned char>(text[start + 2]) & 0x3FU));
}

// True when `c` ends in a consonant when read aloud.
bool EndsInConsonant(char32_t c) {
  // Hangul syllables lie in blocks of 28, the first of each block having no final consonant. 일 is
  // at offset 7036, remainder 8, so it takes 을; 더 is at 1876, remainder 0, so it takes 를.
  if (c >= 0xAC00 && c <= 0xD7A3) return (c - 0xAC00) % 28 != 0;
  if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
  // 엘, 엠, 엔, 알; 영, 일, 삼, 육, 칠, 팔.
  constexpr std::string_view kConsonantEndings = "LMNR013678";
  // Letters and digits go by their Korean names: "html" ends in L and takes 을, "txt" ends in T and
  // takes 를. The 0 that stands for no character is not in the list, so it takes 를.
  return c < 0x80 && kConsonantEndings.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string SubjectOf(const Status& status, const StepSentence& sentence) {
  std::string subject =
      status.subject().empty() ? std::string(sentence.noun) : MessageText(status.subject());
  if (sentence.particle == Particle::kGenitive) {
    subject += "의";
  } else {
    // Chosen from the escaped subject, so that the particle fits the text as it is shown.
    subject += ObjectParticle(subject);
  }
  return subject;
}

}  // namespace

std::string_view ObjectParticle(std::string_view noun) {
  return EndsInConsonant(LastCharacter(noun)) ? "을" : "를";
}

std::string StatusReason(const Status& status) {
  if (status.step() == IoStep::kNone) return status.message();
  if (status.problem() == IoProblem::kSystem) return MessageText(status.reason());
  for (const ProblemText& p : kProblems) {
    if (p.problem == status.problem()) return std::string(p.text);
  }
  // Reached only by a problem that has no row in the table.
  return MessageText(status.reason());
}

std::string StatusText(const Status& status) {
  // This message() call does not come back here: without a step, Status returns its stored text.
  // Calling it for a status with a step would recurse without end.
  if (status.step() == IoStep::kNone) return status.message();
  const StepSentence& sentence = SentenceOf(status.step());
  std::string text = SubjectOf(status, sentence);
  text += ' ';
  text += sentence.verb;
  if (!status.path().empty()) {
    text += ": ";
    text += MessageText(status.path());
  }
  const std::string reason = StatusReason(status);
  if (!reason.empty()) {
    text += " (";
    text += reason;
    text += ')';
  }
  return text;
}

}  // namespace base
