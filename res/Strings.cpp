/*
 * Looks up user-visible texts by number in a constant table and cuts them into fields at line
 * breaks. Prompt, ToolTip and DocTemplateString all go through LoadString and then Field,
 * differing in the id and field number they pass. The views returned point into string literals,
 * so they stay valid for the whole run; an unknown id or absent field gives an empty view.
 */
#include "res/Strings.h"

#include <array>

namespace res {
namespace {
struct StringEntry {
    int id;
    std::string_view text;
};

// The literal ids equal the command ids in CommandIds.h and must change with them. The recent-file
// ids 57616 to 57631 have one entry each, so any of them finds its prompt.
constexpr StringEntry kStrings[] = {
    {kDocTemplate, "Tactilo\n\nPinzet\n\n\nPinzet.Document\nPinzet Document"},
    {32772, "Zoom up by arbitrary scale factor with rectangular"},
    {32773, "Return zoom-up into original position"},
    {32774, "Start simulation"},
    {32775, "Start the simulation"},
    {32776, "Stop simulation"},
    {32777, "Restart the simulation with initial status"},
    {32778, "Change the simulation speed"},
    {32779, "Show the process information of the potential energy"},
    {kAppName, "Pinzet"},
    {kIdleMessage, "ﾚﾃﾞｨ"},
    {57600, "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ"},
    {57601, "既存のﾌｧｲﾙを開く\n開く"},
    {57603, "作業中のﾌｧｲﾙを上書きして保存\n保存"},
    {57604, "作業中のﾌｧｲﾙを新しい名前で保存\n名前をつけて保存"},
    {57606, "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更\n印刷設定"},
    {57607, "作業中のﾌｧｲﾙを印刷\n印刷"},
    {57609, "印刷ｲﾒｰｼﾞを表示\n印刷ﾌﾟﾚﾋﾞｭｰ"},
    {57616, "指定のﾌｧｲﾙを開く"},
    {57617, "指定のﾌｧｲﾙを開く"},
    {57618, "指定のﾌｧｲﾙを開く"},
    {57619, "指定のﾌｧｲﾙを開く"},
    {57620, "指定のﾌｧｲﾙを開く"},
    {57621, "指定のﾌｧｲﾙを開く"},
    {57622, "指定のﾌｧｲﾙを開く"},
    {57623, "指定のﾌｧｲﾙを開く"},
    {57624, "指定のﾌｧｲﾙを開く"},
    {57625, "指定のﾌｧｲﾙを開く"},
    {57626, "指定のﾌｧｲﾙを開く"},
    {57627, "指定のﾌｧｲﾙを開く"},
    {57628, "指定のﾌｧｲﾙを開く"},
    {57629, "指定のﾌｧｲﾙを開く"},
    {57630, "指定のﾌｧｲﾙを開く"},
    {57631, "指定のﾌｧｲﾙを開く"},
    {57634, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ"},
    {57635, "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り"},
    {57637, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け"},
    {57643, "直前に行った動作を元に戻す\n元に戻す"},
    {57664, "About version information"},
    {57665, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
    {kIndicatorCaps, "CAP"},
    {kIndicatorNum, "NUM"},
    {kIndicatorScroll, "SCRL"},
    {kIndicatorKana, "ｶﾅ"},
    {59392, "Display the tool bar"},
    {59393, "Display the status bar"},
};

// The n-th field of a text whose fields are separated by "\n"; empty past the last one.
std::string_view Field(std::string_view text, int n) {
    // Drops one leading field per turn. For "a\n\nb" and n = 2, the text shrinks to "\nb", then to
    // "b".
    for (; n > 0; --n) {
        const auto nl = text.find('\n');
        if (nl == std::string_view::npos) return {};
        text.remove_prefix(nl + 1);
    }
    // In the last field find returns npos, which substr takes as everything that remains.
    return text.substr(0, text.find('\n'));
}
}  // namespace

std::string_view LoadString(int id) {
    // A linear search, so the table needs no sorting; with duplicate ids the first entry would
    // win.
    for (const auto& s : kStrings)
        if (s.id == id) return s.text;
    return {};
}

std::string_view Prompt(int id) {
    return Field(LoadString(id), 0);
}

std::string_view ToolTip(int id) {
    return Field(LoadString(id), 1);
}

// The enumerator's value is the field number, so DocStringIndex must keep the order of the text:
// kFileNewName is 2 and gives "Pinzet", while kDocName is 1 and gives an empty field.
std::string_view DocTemplateString(DocStringIndex index) {
    return Field(LoadString(kDocTemplate), static_cast<int>(index));
}
}  // namespace res
