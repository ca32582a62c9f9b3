#include "jobs/failure_message.h"

#include "base/path_rules.h"
#include "base/text_encoding.h"

namespace {

constexpr std::string_view kLead = "文件";
constexpr std::string_view kTail = "转换失败，请检查EBK文件格式！";

std::string Compose(std::string_view ansiName, std::string_view blank) {
  std::string text(kLead);
  text += blank;
  text += AnsiToUtf8(ansiName);
  text += blank;
  text += kTail;
  return text;
}

}  // namespace

std::string FailureMessage(std::string_view ansiName) { return Compose(ansiName, " "); }

std::string TypedBookFailureMessage(std::string_view sourceText) { return Compose(FileNameOf(sourceText), " "); }

std::string PickedBookFailureMessage(std::string_view path) { return Compose(FileNameOf(path), ""); }
