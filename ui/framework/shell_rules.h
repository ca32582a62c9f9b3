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

#endif
