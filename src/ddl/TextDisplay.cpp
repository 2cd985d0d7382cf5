/*
 * Decides how much of a text the text display screen shows and saves the whole text on request.
 * TextDisplayShownText may cut the text and swap the wave dash, while SaveDisplayedText writes the
 * full text it is given, so a save never loses the part that was cut from view.
 */
#include "ddl/TextDisplay.h"

#include "util/Cp932.h"
#include "util/Prompts.h"
#include "util/StringHelpers.h"
#include "util/TextFile.h"

#include <QDir>

namespace veld
{

QString TextDisplayShownText(const QString &fullText)
{
    QString shown = fullText;
    // The limit is measured in CP932 bytes, not characters: 40,000 full-width characters are
    // 80,000 bytes, which passes 65,536, so the notice and the first 30,000 bytes are shown.
    if (cp932::byteLength(fullText) > kTextDisplayLimitBytes)
        shown = QStringLiteral("サイズが大きいので途中までを表示しています。\r\n\r\n\r\n") +
                F_LeftByte(fullText, kTextDisplayCutBytes);
    // Values from the database show the wave dash as the full-width tilde,
    // the character CP932 writes for it.
    return shown.replace(QChar(0x301C), QChar(0xFF5E));
}

bool SaveDisplayedText(AppState &state, const QString &fullText)
{
    Prompts &prompts = *state.services.prompts;
    const FileFilter filter = {{QStringLiteral("SQLファイル (*.sql)"), QStringLiteral("*.sql")},
                               {QStringLiteral("すべてのファイル"), QStringLiteral("*.*")}};
    const QString path = F_GetFileDialog(prompts, false, filter, QDir::currentPath(),
                                         QStringLiteral("SQLファイルに保存"), QStringLiteral("sql"), false);
    // An empty path ends the save with false and no message.
    if (path.isEmpty())
        return false;
    const QString error = F_WriteText(path, fullText, false, true);
    if (!error.isEmpty()) {
        prompts.warning(error);
        return false;
    }
    if (!state.options.NoMessages)
        prompts.information(QStringLiteral("出力しました。"));
    return true;
}

} // namespace veld
