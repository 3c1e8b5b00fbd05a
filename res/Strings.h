#pragma once

#include <string_view>

// The string table (UTF-8): the program's own prompts in English, the framework's texts in
// Japanese, as the user sees them.
namespace res {
inline constexpr int kDocTemplate = 128;
inline constexpr int kAppName = 57344;
inline constexpr int kIdleMessage = 57345;
inline constexpr int kIndicatorCaps = 59137;
inline constexpr int kIndicatorNum = 59138;
inline constexpr int kIndicatorScroll = 59139;
inline constexpr int kIndicatorKana = 59142;

// The whole text of a string, or empty when the table has none.
std::string_view LoadString(int id);
// A command's status-bar prompt: the text before "\n".
std::string_view Prompt(int id);
// A command's tool tip: the text after "\n"; empty when the string has none.
std::string_view ToolTip(int id);

// The fields of the document-template string, in the framework's order.
enum DocStringIndex {
    kWindowTitle,
    kDocName,
    kFileNewName,
    kFilterName,
    kFilterExt,
    kRegFileTypeId,
    kRegFileTypeName,
};
std::string_view DocTemplateString(DocStringIndex index);

// The framework's name of a document that has never been saved.
inline constexpr std::string_view kUntitled = "無題";
}  // namespace res
