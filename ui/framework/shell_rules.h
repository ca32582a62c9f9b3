// Pure rules of the application shell, kept apart from the window code so they can be checked alone.
#ifndef PAGEWISP_UI_FRAMEWORK_SHELL_RULES_H
#define PAGEWISP_UI_FRAMEWORK_SHELL_RULES_H

#include <string>
#include <string_view>

// The name message boxes carry: the module path cut at its last '.', then what follows the last
// backslash, slash or colon. Works on UTF-16, so no trail byte of a double-byte character is taken
// for a separator.
std::wstring DisplayNameFromModulePath(std::wstring_view modulePath);

// The help file beside the program: the module path with the part from its last '.' replaced by ".HLP".
std::wstring HelpFileFromModulePath(std::wstring_view modulePath);

// Help context of a dialog template.
constexpr unsigned long HelpContextOfTemplate(unsigned templateId) { return 0x20000UL + templateId; }

// Whether a system command is the about item: the low four bits and the bits above 15 do not count.
constexpr bool IsAboutCommand(unsigned long long nID) { return (nID & 0xFFF0) == 0x0010; }

// Top-left corner at which the minimised window draws its icon, centred in the client area,
// rounding as signed integer division does (toward zero).
struct IconPosition {
  int x;
  int y;
};
constexpr IconPosition MinimisedIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
  return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

#endif
