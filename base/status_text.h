#pragma once

// The sentences for people of a failed step (base::IoStep): the one table of them, so that the
// window's boxes and the batch modes' standard error say the same thing. A sentence names the
// file and keeps the system's reason: "파일을 열 수 없습니다: /home/a/gone.txt (그런 파일이나
// 디렉터리가 없습니다)".

#include <string>
#include <string_view>

#include "base/status.h"

namespace base {

// The sentence of a failed step, or the status's own text for any other status.
std::string StatusText(const Status& status);

// Why the step failed, alone: the system's text, or the program's own reason in Korean; the
// status's own text for a status that is not a failed step.
std::string StatusReason(const Status& status);

// The object particle that follows `noun`: "을" after a closing consonant, "를" after a vowel,
// as the noun is read aloud (a Latin letter or a digit by its Korean name: "CVD" → "를").
std::string_view ObjectParticle(std::string_view noun);

}  // namespace base
